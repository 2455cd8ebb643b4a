// The device model against a fixture whose answers the test scripts: malformed and
// missing answers, lists the model must complete or sort, and the handlers' questions.
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"

#include "core/Client.h"
#include "core/ErrTrap.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/GTestQt.h"
#include "support/Raised.h"
#include "support/ScriptedUi.h"
#include "tools/RDM_Sensor.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace qel {
namespace {

using namespace ErrTrap;
using test::Raised;
using test::RdmAnswer;
using test::RdmRequest;

// Tests run the RDM device model against one simulated fixture whose answers come from a script
// written per test, then check the codes raised, the messages shown and how many requests reached
// the script. Each case builds a ScriptedLine, which attaches the fixture, opens the port and
// waits for discovery. Only after that can an RDM_Device be initialised on device 1. ScriptedUi
// records every message and answers Retry/Cancel prompts from its queued answers in order. A
// ScriptedLine disconnects when destroyed, so each loop iteration starts on a fresh line.
constexpr uint64_t kUid = 0x1234'0000'0001ull;
// PIDs the scripts match on, from the RDM standard: PARAMETER_DESCRIPTION, DEVICE_INFO and
// SUPPORTED_PARAMETERS.
constexpr int kPD = 0x0051, kDI = 0x0060, kSP = 0x0050;

// Each int is truncated to one char, so callers split 16-bit fields into a high and a low byte
// themselves.
std::string S(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// DEVICE_INFO with the fields the cases vary.
std::string Info(int startAddress, int subDevices, int footprint = 4, int sensors = 0) {
    // Builds 19 bytes: footprint at offsets 10–11, start address at 14–15, sub-device count at
    // 16–17 (all big-endian) and the sensor count last at 18. So substr(0, 18) drops only the
    // sensor count, and Info(1, 5000) puts 0x13, 0x88 at offsets 16–17.
    return S({1, 0, 0, 4, 1, 1, 0, 1, 0, 0, footprint >> 8, footprint & 0xFF, 1, 1,
              startAddress >> 8, startAddress & 0xFF, subDevices >> 8, subDevices & 0xFF, sensors});
}

// Each PID becomes two big-endian bytes, e.g. 0x8001 gives 0x80 0x01, so the list is twice as long
// as the PID count.
std::string Pids(std::initializer_list<int> pids) {
    std::string out;
    for (int p : pids)
        out += S({p >> 8, p & 0xFF});
    return out;
}

// PARAMETER_DESCRIPTION data: the 20 fixed bytes (command class in byte 5), then `text`.
std::string Description(int pid, int commandClass, const std::string& text) {
    // The PID takes bytes 0–1, then two zero bytes, then the command class at index 4. resize pads
    // to 20 with zeros, so text starts at offset 20 and an empty text gives exactly 20 bytes.
    std::string out = S({pid >> 8, pid & 0xFF, 0, 0, commandClass});
    out.resize(20, '\0');
    return out + text;
}

// Walks the calls by their 1-based sequence index and renders each as four upper-case hex digits,
// with a star when required. For example, a required 0x00C0 and an optional 0x0082 give "00C0*
// 0082", which shows both order and flags in one string.
QString CallList(const RDM_SubDev& sub) {
    QStringList out;
    for (int i = 1; i <= sub.CallCount(); ++i) {
        const RDM_Call* call = sub.ItemSeq(i);
        out << QStringLiteral("%1").arg(call->PID(), 4, 16, QLatin1Char('0')).toUpper() +
                   (call->Required() ? "*" : "");
    }
    return out.join(' ');
}

// Titles come in the order the messages were shown, so tests can compare whole sequences.
QStringList Titles(const test::ScriptedUi& ui) {
    QStringList out;
    for (const auto& m : ui.messages)
        out << m.title;
    return out;
}

// The simulated unit behind a library that can lose the unit's reply to one command: the
// library then returns `lost` (its code for a unit gone or silent) instead.
class LossyLibrary : public test::SimUnitLibrary {
  public:
    using SimUnitLibrary::SimUnitLibrary;
    // The base call runs first, so the script sees the request and can set `lost` during it. Then
    // a non-zero `lost` discards the reply, is returned as the status, and is reset to 0 so only
    // that one command is lost.
    int32_t Command(uint8_t* buffer, int32_t* length) override {
        const int32_t status = SimUnitLibrary::Command(buffer, length);
        if (lost == 0) return status;
        *length = 0;
        return std::exchange(lost, 0);
    }
    int32_t lost = 0;  // set by a script while the unit handles the command
};

// The scripted fixture alone on a unit's line, found by discovery as device 1. Requests
// the script passes are answered by a minimal fixture.
class ScriptedLine {
  public:
    // The script is wrapped so every request reaching it bumps `requests`. The lambda captures
    // `this`, so the line must stay where it was built.
    explicit ScriptedLine(test::RdmScript script, uint64_t uid = kUid) {
        sim.AttachScripted("minimal", uid, [this, script](const RdmRequest& r) {
            ++requests;
            return script(r);
        });
        // The simulated library is expected to offer exactly one port, which is then opened as
        // port 1.
        EXPECT_EQ(Client::API_GetPortCount(), 1);
        Client::USB_OpenPort(1);
        Client::QEL_StartDiscovery();
        int32_t state = 0;
        // Polls up to 400 times at 20 ms (about 8 s) while the high byte of the state is non-zero.
        // A finished discovery is expected to leave the state at exactly 1.
        for (int i = 0; i < 400 && ((state = Client::QEL_DiscoveryState()) >> 8) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(state, 1);
        // Reset so counts in the tests include only requests sent after discovery.
        requests = 0;
    }
    // Disconnecting here lets the next case's line attach and discover again.
    ~ScriptedLine() { Client::USB_Disconnect(); }

    LossyLibrary sim{"unit \"DMX-QEL\"\n"};
    int requests = 0;
};

class RdmEdgesTest : public ::testing::Test {
  protected:
    // Waits requested by the code under test really sleep, so retries and timeouts run in real
    // time.
    RdmEdgesTest() {
        ui.onWait = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    }
    test::ScriptedUi ui;
};

// Only the root's DEVICE_INFO is scripted, and every other PID falls to the minimal fixture. An
// empty, 18-byte or 5000-sub-device answer raises ErrSYS_Device under the device-level title. A
// count of 0x8000 instead raises kErrOverflow under RDM_Device.Initialise.
TEST_F(RdmEdgesTest, MalformedDeviceInfoStopsTheDevice) {
    const struct {
        const char* name;
        std::string rootInfo;  // the root's DEVICE_INFO
        int32_t raised;
        const char* title;
    } cases[] = {
        {"empty", "", ErrSYS_Device, "Remote Device Initialisation"},
        {"18 bytes", Info(1, 0).substr(0, 18), ErrSYS_Device, "Remote Device Initialisation"},
        {"5000 sub-devices", Info(1, 5000), ErrSYS_Device, "Remote Device Initialisation"},
        {"32768 sub-devices", Info(1, 0x8000), kErrOverflow, "RDM_Device.Initialise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ScriptedLine line([&](const RdmRequest& r) {
            return r.pid == kDI && r.subDevice == 0 ? RdmAnswer::Acked(c.rootInfo)
                                                    : RdmAnswer::Passed();
        });
        RDM_Device device;
        EXPECT_EQ(Raised([&] { device.Initialise(1); }), c.raised);
        // Exactly one request reached the script: the root DEVICE_INFO. Initialisation stops
        // before asking anything more.
        EXPECT_EQ(line.requests, 1);  // nothing asked of sub-devices that are not there
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, c.title);
    }
}

// The root reports one sub-device, whose DEVICE_INFO is cut to 10 bytes. The only message is the
// sub-device's own, with no device-level message after it, unlike the root cases above.
TEST_F(RdmEdgesTest, ShortSubDeviceInfoIsAFormatError) {
    ScriptedLine line([](const RdmRequest& r) {
        if (r.pid == kSP) return RdmAnswer::Acked("");
        if (r.pid != kDI) return RdmAnswer::Passed();
        return RdmAnswer::Acked(r.subDevice == 0 ? Info(1, 1) : Info(1, 1).substr(0, 10));
    });
    RDM_Device device;
    EXPECT_EQ(Raised([&] { device.Initialise(1); }), ErrSYS_Device);
    EXPECT_EQ(Titles(ui), QStringList{"RDM_SubDev.Initialise"});
}

// Each case fixes what SUPPORTED_PARAMETERS and DEVICE_INFO return and compares the resulting root
// call list. An empty list is completed with eight required PIDs. A start address of 0xFFFF with
// footprint 0 drops 00F0. A trailing odd byte is ignored. A manufacturer PID also brings in 0051
// as required. Duplicates appear once and everything is sorted. Required PIDs the device lists
// itself show without a star, except 0050 and 0060.
TEST_F(RdmEdgesTest, CallListsAreCompletedAndSorted) {
    // Used only when a case lists 0x8001: command class 3 with the text "Dimmer curve".
    const std::string pd8001 = Description(0x8001, 3, "Dimmer curve");
    const struct {
        const char* name;
        std::string supported;
        std::string info;
        const char* calls;
    } cases[] = {
        {"empty list", "", Info(1, 0), "0001* 0002* 0003* 0050* 0060* 00C0* 00F0* 1000*"},
        {"no start address", "", Info(0xFFFF, 0, 0), "0001* 0002* 0003* 0050* 0060* 00C0* 1000*"},
        {"odd length", Pids({0x0082}) + S({0x80}), Info(1, 0),
         "0001* 0002* 0003* 0050* 0060* 0082 00C0* 00F0* 1000*"},
        {"manufacturer PID", Pids({0x8001, 0x0082}), Info(1, 0),
         "0001* 0002* 0003* 0050* 0051* 0060* 0082 00C0* 00F0* 1000* 8001"},
        {"listed twice", Pids({0x0082, 0x0081, 0x0082}), Info(1, 0),
         "0001* 0002* 0003* 0050* 0060* 0081 0082 00C0* 00F0* 1000*"},
        {"required ones listed", Pids({0x1000, 0x0060, 0x0050, 0x0002, 0x00F0}), Info(1, 0),
         "0001* 0002 0003* 0050* 0060* 00C0* 00F0 1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ScriptedLine line([&](const RdmRequest& r) {
            if (r.pid == kSP) return RdmAnswer::Acked(c.supported);
            if (r.pid == kDI) return RdmAnswer::Acked(c.info);
            if (r.pid == kPD) return RdmAnswer::Acked(pd8001);
            return RdmAnswer::Passed();
        });
        RDM_Device device;
        device.Initialise(1);
        EXPECT_EQ(CallList(*device.SubDev(0)), c.calls);
        EXPECT_TRUE(ui.messages.empty());
    }
}

// 200 manufacturer PIDs, 0x8000 to 0x80C7, make a 400-byte list. 9 standard PIDs are added: the 8
// required for an empty list plus 0051. Being all below 0x8000, these take sequence 1–9, so 0x8000
// is at 10 and 0x80C7 ("P199") at 209.
TEST_F(RdmEdgesTest, TwoHundredManufacturerPids) {
    std::string list;
    for (int pid = 0x8000; pid < 0x8000 + 200; ++pid)
        list += Pids({pid});
    ScriptedLine line([&](const RdmRequest& r) {
        if (r.pid == kSP) return RdmAnswer::Acked(list);  // 400 bytes: in ACK_OVERFLOW parts
        if (r.pid == kPD) {
            // The requested PID is read big-endian from the first two request bytes, e.g. 0x80
            // 0x05 gives 0x8005 and the text "P5".
            const int pid = static_cast<uint8_t>(r.data[0]) * 256 + static_cast<uint8_t>(r.data[1]);
            return RdmAnswer::Acked(Description(pid, 1, "P" + std::to_string(pid - 0x8000)));
        }
        return RdmAnswer::Passed();
    });
    RDM_Device device;
    device.Initialise(1);
    const RDM_SubDev* root = device.SubDev(0);
    ASSERT_EQ(root->CallCount(), 200 + 9);
    EXPECT_EQ(root->ItemSeq(10)->PID(), 0x8000);
    EXPECT_EQ(root->ItemSeq(209)->Description(), "P199");
    // Command class 1 yields get-only. The ParameterDescriptions cases show 2 as set-only and 3 as
    // both.
    EXPECT_TRUE(root->ItemSeq(209)->Getable());
    EXPECT_FALSE(root->ItemSeq(209)->Setable());
    // DEVICE_INFO, the list (the script sees the first of its two parts), DEVICE_INFO
    // again, one description per PID.
    EXPECT_EQ(line.requests, 1 + 1 + 1 + 200);
    EXPECT_TRUE(ui.messages.empty());
}

// Exactly 20 bytes yields the fallback text. Text without a terminator is kept whole, and
// terminated text is cut at the NUL. A NACK leaves the call in the device as an error entry that
// is neither getable nor setable, with one message. Only the 19-byte answer and the bad checksum
// abort initialisation.
TEST_F(RdmEdgesTest, ParameterDescriptions) {
    const struct {
        const char* name;
        RdmAnswer answer;
        int32_t raised;  // 0: the device is built
        const char* description;
        bool getable, setable;
        const char* title;  // of the one message shown, or none
    } cases[] = {
        {"exactly 20 bytes", RdmAnswer::Acked(Description(0x8001, 2, "")), 0,
         "No description available", false, true, nullptr},
        {"no terminator", RdmAnswer::Acked(Description(0x8001, 3, std::string(32, 'D'))), 0,
         "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", true, true, nullptr},
        {"terminated", RdmAnswer::Acked(Description(0x8001, 1, std::string("Zoom\0\x7F", 6))), 0,
         "Zoom", true, false, nullptr},
        {"format error", RdmAnswer::Nacked(1), 0, "Manufacturer-Spesific PID (Error)", false, false,
         "Device Parameter Description"},
        {"out of range", RdmAnswer::Nacked(6), 0, "Manufacturer-Spesific PID (Error)", false, false,
         "Device Parameter Description"},
        {"19 bytes", RdmAnswer::Acked(Description(0x8001, 3, "").substr(0, 19)), ErrSYS_Device, "",
         false, false, "RDM_Call.LoadProprietoryPID"},
        // Passed on by the description's reader without a message: the call's
        // initialisation is the first to show it.
        {"bad checksum", RdmAnswer::Damaged(Description(0x8001, 3, "Strobe")),
         ErrRDM_Response_ChkSum, "", false, false, "RDM_Call.Initialise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ScriptedLine line([&](const RdmRequest& r) {
            if (r.pid == kSP) return RdmAnswer::Acked(Pids({0x8001}));
            if (r.pid == kPD) return c.answer;
            return RdmAnswer::Passed();
        });
        RDM_Device device;
        const int32_t raised = Raised([&] { device.Initialise(1); });
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(Titles(ui), c.title ? QStringList{c.title} : QStringList{});
        if (c.raised == 0) {
            // Checked only when initialisation finished, since otherwise there is no device to
            // inspect.
            const RDM_Call* call = device.SubDev(0)->ItemPID(0x8001);
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(call->Description(), c.description);
            EXPECT_EQ(call->Getable(), c.getable);
            EXPECT_EQ(call->Setable(), c.setable);
        }
    }
}

// The queued answers are consumed in order: Retry goes to 0x8001's first failure, which then
// succeeds, and Cancel goes to 0x8002. Cancelling does not abort initialisation. It leaves 0x8002
// described by the missing-response error and usable neither way. `attempts` counts only requests
// whose data is exactly 0x8001's two bytes.
TEST_F(RdmEdgesTest, MissingDescriptionAsksRetryOrCancel) {
    int attempts = 0;
    ScriptedLine line([&](const RdmRequest& r) {
        if (r.pid == kSP) return RdmAnswer::Acked(Pids({0x8001, 0x8002}));
        if (r.pid != kPD) return RdmAnswer::Passed();
        // 0x8001 answers at its second try; 0x8002 never.
        if (r.data == Pids({0x8001}) && ++attempts >= 2)
            return RdmAnswer::Acked(Description(0x8001, 3, "Strobe"));
        return RdmAnswer::NoAnswer();
    });
    ui.answers = {MsgAnswer::Retry, MsgAnswer::Cancel};
    RDM_Device device;
    device.Initialise(1);
    EXPECT_EQ(Titles(ui),
              (QStringList{"Device - PARAMETER_DESCRIPTION", "Device - PARAMETER_DESCRIPTION"}));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::RetryCancel);
    const RDM_SubDev* root = device.SubDev(0);
    EXPECT_EQ(root->ItemPID(0x8001)->Description(), "Strobe");
    const RDM_Call* lost = root->ItemPID(0x8002);
    EXPECT_EQ(lost->Description(), ErrMake(ErrRDM_Response_Missing).description());
    EXPECT_FALSE(lost->Getable());
    EXPECT_FALSE(lost->Setable());
}

// A missing reply, whether fixture silence or a lost code, is asked about under the root or
// sub-device title; note the root title keeps its double space. Retry recovers with no further
// message. Cancel after silence raises ErrSYS_Device plus a device-level message. Cancel after a
// lost reply raises ErrSYS_Comms, shown again under RDM_Device.Initialise.
TEST_F(RdmEdgesTest, SubDeviceInitialisationAsksUnderItsTitle) {
    // How the first SUPPORTED_PARAMETERS of the sub-device fails: the fixture stays silent
    // (0), or the library reports the unit gone (-1) or silent (-3).
    const struct {
        int subDevice;
        int32_t lost;
        MsgAnswer answer;
        const char* title;
        int32_t raised;
    } cases[] = {
        {0, 0, MsgAnswer::Retry, "Root Device  Initialisation", 0},
        {0, 0, MsgAnswer::Cancel, "Root Device  Initialisation", ErrSYS_Device},
        {1, 0, MsgAnswer::Retry, "Sub Device 1 Initialisation", 0},
        {1, 0, MsgAnswer::Cancel, "Sub Device 1 Initialisation", ErrSYS_Device},
        {0, -1, MsgAnswer::Retry, "Root Device  Initialisation", 0},
        {0, -3, MsgAnswer::Cancel, "Root Device  Initialisation", ErrSYS_Comms},
        {1, -3, MsgAnswer::Retry, "Sub Device 1 Initialisation", 0},
        {1, -1, MsgAnswer::Cancel, "Sub Device 1 Initialisation", ErrSYS_Comms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.lost));
        ui.messages.clear();
        ui.answers = {c.answer};
        // Post-decrement lets exactly one matching request fail; the retry then gets the empty
        // list at the next check.
        int silent = 1;  // the first SUPPORTED_PARAMETERS of the sub-device goes unanswered
        // Set only after the constructor returns. The lambda dereferences it only for the chosen
        // sub-device's SUPPORTED_PARAMETERS, which Initialise sends later.
        ScriptedLine* self = nullptr;
        ScriptedLine line([&](const RdmRequest& r) {
            if (r.pid == kDI) return RdmAnswer::Acked(Info(1, 1));
            if (r.pid == kSP && r.subDevice == c.subDevice && silent-- > 0) {
                if (c.lost == 0) return RdmAnswer::NoAnswer();
                // The script goes on to acknowledge, but LossyLibrary throws that reply away and
                // returns the code instead.
                self->sim.lost = c.lost;
            }
            if (r.pid == kSP) return RdmAnswer::Acked("");
            return RdmAnswer::Passed();
        });
        self = &line;
        RDM_Device device;
        EXPECT_EQ(Raised([&] { device.Initialise(1); }), c.raised);
        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, c.title);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::RetryCancel);
        if (c.raised == 0) {
            EXPECT_EQ(ui.messages.size(), 1u);
            // After the retry, the root holds the eight calls an empty list is completed with, and
            // sub-device 1 holds five.
            EXPECT_EQ(device.SubDev(c.subDevice)->CallCount(), c.subDevice == 0 ? 8 : 5);
        } else if (c.raised == ErrSYS_Device) {
            // The device reports the sub-device it could not build, then gives up.
            EXPECT_EQ(Titles(ui), (QStringList{c.title, "Remote Device Initialisation"}));
        } else {
            // The unit is gone: the device shows it once more and passes it on.
            EXPECT_EQ(Titles(ui), (QStringList{c.title, "RDM_Device.Initialise"}));
        }
    }
}

// `answer` is captured by reference, so flipping it switches the fixture from silence to NACK
// reason 0 between the two reads.
TEST_F(RdmEdgesTest, GetValueFailuresReachTheCaller) {
    bool answer = false;
    ScriptedLine line([&](const RdmRequest& r) {
        if (r.pid == kSP) return RdmAnswer::Acked(Pids({0x0082}));
        if (r.pid == 0x0082) return answer ? RdmAnswer::Nacked(0) : RdmAnswer::NoAnswer();
        return RdmAnswer::Passed();
    });
    RDM_Device device;
    device.Initialise(1);
    RDM_Call* label = device.SubDev(0)->ItemPID(0x0082);
    // No answer: passed on without a message, the caller decides.
    EXPECT_EQ(Raised([&] { label->GetValue(); }), ErrRDM_Response_Missing);
    EXPECT_TRUE(ui.messages.empty());
    // An unknown PID is shown under the parameter's name, then passed on.
    answer = true;
    EXPECT_EQ(Raised([&] { label->GetValue(); }), NR_UNKNOWN_PID);
    EXPECT_EQ(Titles(ui), QStringList{"DEVICE_LABEL ($0082)"});
}

// The manufacturer comes from the upper 16 bits of the 48-bit UID unless 0x0081 is supported, in
// which case the label is used with its trailing NULs gone. It is read twice, but the label is
// requested at most once in all, and never when 0x0081 is not listed.
TEST_F(RdmEdgesTest, ManufacturerFromLabelOrUid) {
    const struct {
        uint64_t uid;
        std::string supported;
        const char* manufacturer;
    } cases[] = {
        {0x1234'0000'0001ull, "", "ESTA"},
        {0x0002'0000'0001ull, "", "Un-known"},
        {0x4444'0000'0001ull, "", "D.O.M. Datenverarbeitung GmbH"},
        {0x0002'0000'0001ull, Pids({0x0081}), "Acme Lights"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manufacturer);
        int labels = 0;
        ScriptedLine line(
            [&](const RdmRequest& r) {
                if (r.pid == kSP) return RdmAnswer::Acked(c.supported);
                if (r.pid == 0x0081) {
                    ++labels;
                    return RdmAnswer::Acked(std::string("Acme Lights\0\0", 13));
                }
                return RdmAnswer::Passed();
            },
            c.uid);
        RDM_Device device;
        device.Initialise(1);
        EXPECT_EQ(device.DEVICE_MANUFACTURER(), c.manufacturer);
        EXPECT_EQ(device.DEVICE_MANUFACTURER(), c.manufacturer);
        EXPECT_EQ(labels, c.supported.empty() ? 0 : 1);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Out-of-range comes back to the caller silently, while write-protect is shown under
// RDM_Call.SetValue and then raised. A negative Long is rejected in conversion with kErrOverflow
// and a message, before any request is sent.
TEST_F(RdmEdgesTest, SetValueFailures) {
    ScriptedLine line([&](const RdmRequest& r) {
        if (r.pid == kSP) return RdmAnswer::Acked(Pids({0x0082, 0x0401}));
        if (r.pid == 0x0082 && r.set) return RdmAnswer::Nacked(4);  // write protected
        if (r.pid == 0x0401 && r.set) return RdmAnswer::Nacked(6);  // data out of range
        return RdmAnswer::Passed();
    });
    RDM_Device device;
    device.Initialise(1);
    RDM_SubDev* root = device.SubDev(0);
    // Out of range: the caller decides, nothing shown.
    EXPECT_EQ(Raised([&] { root->ItemPID(0x0401)->SetValue(Rdm::Value::Long(7)); }),
              NR_DATA_OUT_OF_RANGE);
    EXPECT_TRUE(ui.messages.empty());
    // Anything the case list does not name is shown under the location and passed on.
    EXPECT_EQ(Raised([&] { root->ItemPID(0x0082)->SetValue(Rdm::Value::String("x")); }),
              NR_WRITE_PROTECT);
    EXPECT_EQ(Titles(ui), QStringList{"RDM_Call.SetValue"});
    // A negative Long fails in the conversion, before anything is sent.
    ui.messages.clear();
    // Reset so the next check proves the failed conversion sent nothing.
    line.requests = 0;
    EXPECT_EQ(Raised([&] { root->ItemPID(0x0401)->SetValue(Rdm::Value::Long(-1)); }), kErrOverflow);
    EXPECT_EQ(line.requests, 0);
    EXPECT_EQ(Titles(ui), QStringList{"RDM_Call.SetValue"});
}

// DEVICE_INFO declares one sensor, and only the first SENSOR_DEFINITION answer fails, either stale
// or silent. Either way one "Remote Equipment Sensor" prompt appears. Retry asks a second time and
// builds the sensor. Cancel raises ErrSYS_SubDev after a single request.
TEST_F(RdmEdgesTest, SensorDefinitionAsksRetryOrCancel) {
    const std::string definition = S({0, 0, 1, 0, 0, 0, 0, 100, 0, 0, 0, 100, 0}) + "Temp";
    const std::string value = S({0, 0, 7, 0, 0, 0, 0, 0, 0});
    const struct {
        const char* name;
        RdmAnswer failed;  // the first answer to SENSOR_DEFINITION
        MsgAnswer answer;
        int32_t raised;
    } cases[] = {
        {"another transaction, retried", RdmAnswer::Stale(definition), MsgAnswer::Retry, 0},
        {"another transaction, cancelled", RdmAnswer::Stale(definition), MsgAnswer::Cancel,
         ErrSYS_SubDev},
        {"no answer, retried", RdmAnswer::NoAnswer(), MsgAnswer::Retry, 0},
        {"no answer, cancelled", RdmAnswer::NoAnswer(), MsgAnswer::Cancel, ErrSYS_SubDev},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int definitions = 0;
        ScriptedLine line([&](const RdmRequest& r) {
            if (r.pid == kSP) return RdmAnswer::Acked(Pids({0x0200, 0x0201}));
            if (r.pid == kDI) return RdmAnswer::Acked(Info(1, 0, 4, 1));
            if (r.pid == 0x0200)
                return ++definitions == 1 ? c.failed : RdmAnswer::Acked(definition);
            if (r.pid == 0x0201) return RdmAnswer::Acked(value);
            return RdmAnswer::Passed();
        });
        RDM_Device device;
        device.Initialise(1);
        // Cleared after device initialisation so only the sensor's messages are counted.
        ui.messages.clear();
        ui.answers = {c.answer};
        RDM_Sensor sensor;
        bool built = false;
        EXPECT_EQ(Raised([&] { built = sensor.Initialise(device.SubDev(0), 1); }), c.raised);
        EXPECT_EQ(Titles(ui), QStringList{"Remote Equipment Sensor"});
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::RetryCancel);
        EXPECT_EQ(definitions, c.raised == 0 ? 2 : 1);
        if (c.raised == 0) {
            EXPECT_TRUE(built);
            EXPECT_EQ(sensor.Description(), "Temp");
            EXPECT_EQ(sensor.ValueNow(), 7.0);
        }
    }
}

// The first queue request goes unanswered and Retry gets the acknowledged byte at the second. The
// next call's request (the third) is unanswered again, and Cancel turns it into ErrSYS_Device.
// Both prompts carry the same title.
TEST_F(RdmEdgesTest, QueueAsksRetryOrCancel) {
    int asked = 0;
    ScriptedLine line([&](const RdmRequest& r) {
        if (r.pid != 0x0020) return RdmAnswer::Passed();
        return ++asked == 2 ? RdmAnswer::Acked(S({0x04})) : RdmAnswer::NoAnswer();
    });
    RDM_Device device;
    device.Initialise(1);
    ui.answers = {MsgAnswer::Retry};
    EXPECT_FALSE(device.Queue(4).isEmpty());
    EXPECT_EQ(asked, 2);
    ui.answers = {MsgAnswer::Cancel};
    EXPECT_EQ(Raised([&] { device.Queue(4); }), ErrSYS_Device);
    EXPECT_EQ(Titles(ui), (QStringList{"Message Queue", "Message Queue"}));
}

}  // namespace
}  // namespace qel
