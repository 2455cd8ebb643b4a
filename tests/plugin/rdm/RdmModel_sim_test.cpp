// The device model built from the simulated unit's default rig through the library's real
// code: every fixture field by field, its parameter list in order with the required flags,
// and typed GETs and SETs against the fixtures.
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCatalogue.h"

#include "core/Client.h"
#include "core/ErrTrap.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/GTestQt.h"
#include "support/Raised.h"
#include "support/ScriptedUi.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace qel {
namespace {

using namespace ErrTrap;
using Rdm::Value;
using test::Raised;

// The sub-device's parameters in order, "*" marking the required ones.
QString CallList(const RDM_SubDev& sub) {
    QStringList out;
    // Positions run from 1 to CallCount inclusive. The fixture test checks that position 0 and
    // position CallCount+1 both give nullptr.
    for (int i = 1; i <= sub.CallCount(); ++i) {
        const RDM_Call* call = sub.ItemSeq(i);
        // Each PID is printed as four zero-padded upper-case hex digits, with "*" added when
        // Required() holds. For example, PID 0x15 becomes "0015" and a required 0x50 becomes
        // "0050*".
        out << QStringLiteral("%1").arg(call->PID(), 4, 16, QLatin1Char('0')).toUpper() +
                   (call->Required() ? "*" : "");
    }
    // The entries are joined with single spaces so the result can be compared directly with the
    // strings written in the test cases.
    return out.join(' ');
}

// Wraps the simulated unit so that every command buffer handed to it is copied into requests
// before it is answered. Tests use this to count traffic and inspect the bytes sent.
class RecordingSim : public test::SimUnitLibrary {
  public:
    using SimUnitLibrary::SimUnitLibrary;
    int32_t Command(uint8_t* buffer, int32_t* length) override {
        // The copy is taken before the base Command runs, so it holds the bytes exactly as they
        // were passed in.
        requests.push_back(QByteArray(reinterpret_cast<const char*>(buffer), *length));
        return SimUnitLibrary::Command(buffer, length);
    }
    std::vector<QByteArray> requests;
};

// Each test opens port 1, runs a full discovery, and maps every found UID to its 1-based device
// index for Build. The UID key is hex text.
class RdmModelTest : public ::testing::Test {
  protected:
    RdmModelTest() {
        // Waits requested through the scripted UI really sleep, so the library's timed waits take
        // real time against the simulated unit.
        ui.onWait = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
        EXPECT_EQ(Client::API_GetPortCount(), 1);
        Client::USB_OpenPort(1);
        Client::QEL_StartDiscovery();
        int32_t state = 0;
        // Polls every 50 ms for at most 400 tries, about 20 s in total. Polling stops once the
        // bits above the low byte are zero, which the message below treats as discovery finished.
        for (int i = 0; i < 400; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            state = Client::QEL_DiscoveryState();
            if ((state >> 8) == 0) break;
        }
        EXPECT_EQ(state >> 8, 0) << "discovery did not finish";
        // The low byte of the final state gives the device count. Indices start at 1. toHex yields
        // lower-case text, which matches case keys such as "7ff100000575".
        for (int i = 1; i <= (state & 0xFF); ++i)
            indexOf[Client::QEL_GetDeviceUID(i).toHex().toStdString()] = i;
    }
    // Disconnecting after each test lets the next test's constructor open the port and discover
    // again from the start.
    ~RdmModelTest() override { Client::USB_Disconnect(); }

    // If the UID was not discovered, the failed expectation is recorded but an uninitialised
    // device is still returned, so callers never receive a null pointer.
    std::unique_ptr<RDM_Device> Build(const std::string& uidHex) {
        auto device = std::make_unique<RDM_Device>();
        const auto it = indexOf.find(uidHex);
        EXPECT_NE(it, indexOf.end()) << uidHex;
        if (it == indexOf.end()) return device;
        // Clearing first leaves requests holding only this Initialise's traffic, which is the
        // count the fixture test checks.
        sim.requests.clear();
        device->Initialise(it->second);
        return device;
    }

    test::ScriptedUi ui;
    // Members are built before the constructor body runs, so the simulated unit holding the
    // "default" rig exists before discovery starts.
    RecordingSim sim{"default"};
    std::map<std::string, int> indexOf;
};

TEST_F(RdmModelTest, BuildsEveryFixtureFieldByField) {
    const struct {
        const char* uid;
        const char* display;
        int modelId;
        const char* category;     // the device's
        const char* subCategory;  // the root sub-device's
        int32_t software;
        const char* manufacturer;
        int subDevices;
        int footprint, personality, personalities, startAddress, sensors;
        const char* calls;
        // For example, the dimmer rack needs 2 + 7 * 2 = 16 requests: its root and six
        // sub-devices, with no manufacturer PIDs. The moving head needs 2 + 2 + 5 = 9, because
        // PIDs 8001 and 8003–8006 each add one request.
        int requests;  // UID, root DEVICE_INFO, then per sub-device 2 + manufacturer PIDs
    } cases[] = {
        {"7ff100000575", "7F F1 : 00 00 05 75", 0x0575, "Luminary - Moving Yoke",
         "$0102 - Luminary - Moving Yoke", 0x01020300, "Lumenwerk Prototypes", 0, 16, 1, 3, 1, 5,
         "0001* 0002* 0003* 0015 0020 0030 0031 0032 0050* 0051* 0060* 0070 0080 0081 0082 "
         "0090 00A0 00B0 00C0* 00C1 00C2 00E0 00E1 00F0* 0120 0121 0122 0200 0201 0202 0400 "
         "0401 0402 0403 0404 0405 0500 0501 0600 0601 0602 0603 1000* 1001 1010 1020 1021 "
         "8001 8003 8004 8005 8006",
         2 + 2 + 5},
        {"7ff200001206", "7F F2 : 00 00 12 06", 0x0612, "Dimmer - AC resistive",
         "$0501 - Dimmer - AC resistive", 0x00030001, "Rackline Stage Power", 6, 0, 0, 0, 0, 4,
         "0001* 0002* 0003* 0015 0020 0030 0032 0050* 0060* 0070 0080 0081 0082 0090 00C0* "
         "0200 0201 0400 0405 1000* 1001",
         2 + 7 * 2},
        {"7ff100000a01", "7F F1 : 00 00 0A 01", 0x0A01, "Effects - Atmospheric",
         "$0401 - Effects - Atmospheric", 0x00000207, "Lumenwerk Prototypes", 0, 2, 1, 1, 500, 5,
         "0001* 0002* 0003* 0020 0030 0032 0050* 0051* 0060* 0070 0080 0081 0082 00C0* 00F0* "
         "0200 0201 0400 1000* 1001 8101 8102 8103",
         2 + 2 + 3},
        {"7ff300000004", "7F F3 : 00 00 00 04", 0x0004, "Luminary - Fixed",
         "$0101 - Luminary - Fixed", 0x00010000, "RESERVED FOR PROTOTYPING/EXPERIMENTAL USE ONLY",
         0, 4, 1, 1, 17, 0, "0001* 0002* 0003* 0050* 0060* 00C0* 00F0* 1000*", 2 + 2},
    };
    for (const auto& c : cases) {
        // Tags any failure inside this iteration with the fixture's UID.
        SCOPED_TRACE(c.uid);
        const auto device = Build(c.uid);
        // This compares the request count from Initialise alone, because Build cleared the record
        // first.
        EXPECT_EQ(static_cast<int>(sim.requests.size()), c.requests);
        EXPECT_EQ(device->DataClass(), "RDM_Device");
        EXPECT_EQ(device->UID(), c.display);
        EXPECT_EQ(device->PROTOCOL_VERSION(), "1.0");
        EXPECT_EQ(device->DEVICE_MODEL_ID(), c.modelId);
        EXPECT_EQ(device->PRODUCT_CATEGORY(), c.category);
        EXPECT_EQ(device->SOFTWARE_VERSION_ID(), c.software);
        EXPECT_EQ(device->SUB_DEVICE_COUNT(), c.subDevices);
        // Sub-devices are indexed from 0 (the root) up to SUB_DEVICE_COUNT, so one past that index
        // must give null.
        EXPECT_EQ(device->SubDev(c.subDevices + 1), nullptr);
        EXPECT_FALSE(device->Fault());

        const RDM_SubDev* root = device->SubDev(0);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->DataClass(), "RDM_SubDev");
        EXPECT_EQ(root->Index(), 0);
        // The device reports "1.0" while its root reports "1.00": short and long renderings of the
        // same protocol version, matching the DeviceInfo tests.
        EXPECT_EQ(root->RDM_PROTOCOL_VERSION(), "1.00");
        // The root holds the model and software IDs as decimal text, whereas the device holds them
        // as numbers.
        EXPECT_EQ(root->DEVICE_MODEL_ID(), QString::number(c.modelId));
        EXPECT_EQ(root->PRODUCT_CATEGORY(), c.subCategory);
        EXPECT_EQ(root->SOFTWARE_VERSION_ID(), QString::number(c.software));
        EXPECT_EQ(root->DMX512_FOOTPRINT(), c.footprint);
        EXPECT_EQ(root->DMX512_PERSONALITY_USED(), c.personality);
        EXPECT_EQ(root->DMX512_PERSONALITY_COUNT(), c.personalities);
        EXPECT_EQ(root->DMX512_START_ADDRESS(), c.startAddress);
        EXPECT_EQ(root->SUB_DEVICE_COUNT(), c.subDevices);
        EXPECT_EQ(root->SENSOR_COUNT(), c.sensors);
        EXPECT_EQ(CallList(*root), c.calls);
        EXPECT_EQ(root->ItemSeq(0), nullptr);
        EXPECT_EQ(root->ItemSeq(root->CallCount() + 1), nullptr);

        // The accessors read the cache; only the manufacturer asks, and only once.
        const size_t before = sim.requests.size();
        EXPECT_EQ(device->DEVICE_MANUFACTURER(), c.manufacturer);
        EXPECT_EQ(device->DEVICE_MANUFACTURER(), c.manufacturer);
        const bool labelled = root->HasCall(Rdm::Pid::ManufacturerLabel);
        // Two reads of the manufacturer send at most one request between them. The count is one
        // only if the root offers the manufacturer-label PID, and zero otherwise.
        EXPECT_EQ(sim.requests.size() - before, labelled ? 1u : 0u);
    }
    // The one parameter the moving head cannot describe is told of, once.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Device Parameter Description");
}

TEST_F(RdmModelTest, SubDevicesOfTheDimmerRack) {
    const auto rack = Build("7ff200001206");
    ASSERT_EQ(rack->SUB_DEVICE_COUNT(), 6);
    for (int s = 1; s <= 6; ++s) {
        const RDM_SubDev* sub = rack->SubDev(s);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->Index(), s);
        // Every sub-device shares the rack's token.
        EXPECT_EQ(sub->Token(), rack->Token());
        EXPECT_EQ(sub->DEVICE_MODEL_ID(), "1555");
        EXPECT_EQ(sub->DMX512_FOOTPRINT(), 1);
        // Start addresses follow the sub-device index: 101 for sub-device 1, up to 106 for
        // sub-device 6.
        EXPECT_EQ(sub->DMX512_START_ADDRESS(), 100 + s);
        EXPECT_EQ(sub->SENSOR_COUNT(), 1);
        // Only the first four dimmers keep a label.
        if (s > 4) {
            EXPECT_EQ(CallList(*sub), "0033 0050* 0060* 00C0* 00F0* 0121 0200 0201 0202 1000*");
            continue;
        }
        EXPECT_EQ(CallList(*sub), "0033 0050* 0060* 0082 00C0* 00F0* 0121 0200 0201 0202 1000*");
        // The label call is addressed to its own sub-device number, not to the root.
        EXPECT_EQ(sub->ItemPID(0x0082)->SubDevice(), s);
        EXPECT_EQ(sub->ItemPID(0x0082)->GetValue(),
                  Value::String("Dimmer " + QByteArray::number(s)));
    }
    // A fault latch of a sub-device is the device's too, and stays set.
    rack->SubDev(3)->SetFault(true);
    // Clearing after setting must not release the latch, as the next two checks assert.
    rack->SubDev(3)->SetFault(false);
    EXPECT_TRUE(rack->SubDev(3)->Fault());
    EXPECT_TRUE(rack->Fault());
    // The latch stays on the sub-device it was set on; its siblings are left clear.
    EXPECT_FALSE(rack->SubDev(2)->Fault());
}

TEST_F(RdmModelTest, ManufacturerParametersDescribeThemselves) {
    const auto head = Build("7ff100000575");
    const RDM_SubDev* root = head->SubDev(0);
    const struct {
        int32_t pid;
        const char* description;
        bool getable, setable;
    } cases[] = {
        {0x8001, "Fan Mode", true, true},
        {0x8003, "Build Note", true, false},
        {0x8004, "Pan Calibration Offset", true, true},
        {0x8005, "No description available", true, true},
        {0x8006, "Manufacturer-Spesific PID (Error)", false, false},
    };
    for (const auto& c : cases) {
        const RDM_Call* call = root->ItemPID(c.pid);
        ASSERT_NE(call, nullptr) << c.pid;
        EXPECT_TRUE(call->ManSpec());
        EXPECT_FALSE(call->Required());
        EXPECT_EQ(call->Description(), c.description);
        EXPECT_EQ(call->Getable(), c.getable);
        EXPECT_EQ(call->Setable(), c.setable);
    }
    // PARAMETER_DESCRIPTION went out in ascending PID order, after the two GETs.
    std::vector<QByteArray> asked;
    for (const QByteArray& r : sim.requests) {
        // Keeps the requests whose first byte is 0x38 and whose bytes 4–5 hold 0x0051. Bytes 6
        // onward give the PID that was asked about.
        if (r.size() >= 6 && r[0] == 0x38 && r.mid(4, 2) == QByteArray("\x00\x51", 2))
            asked.push_back(r.mid(6));
    }
    EXPECT_EQ(asked, (std::vector<QByteArray>{QByteArray("\x80\x01", 2), QByteArray("\x80\x03", 2),
                                              QByteArray("\x80\x04", 2), QByteArray("\x80\x05", 2),
                                              QByteArray("\x80\x06", 2)}));
    // 0x0082 is missing from the asked list, so its Getable and Setable flags do not come from a
    // description request.
    const RDM_Call* label = root->ItemPID(0x0082);
    EXPECT_EQ(label->Description(), "DEVICE_LABEL");
    EXPECT_TRUE(label->Setable());
    EXPECT_FALSE(label->Getable());
}

TEST_F(RdmModelTest, TypedValuesAgainstTheMovingHead) {
    const auto head = Build("7ff100000575");
    RDM_SubDev* root = head->SubDev(0);
    EXPECT_EQ(root->ItemPID(0x00F0)->GetValue(), Value::Long(1));
    EXPECT_EQ(root->ItemPID(0x0400)->GetValue(), Value::Long(5678));
    EXPECT_EQ(root->ItemPID(0x0082)->GetValue(), Value::String("Stage left spot"));
    EXPECT_EQ(root->ItemPID(0x8003)->GetValue(Value::String("")),
              Value::String("Built for the simulated rig"));
    EXPECT_EQ(root->ItemPID(0x1000)->GetValue(), Value::Boolean(false));

    // A successful SET returns an empty Value. The value goes in as Integer and is read back as
    // Long.
    EXPECT_EQ(root->ItemPID(0x00F0)->SetValue(Value::Integer(300)), Value());
    EXPECT_EQ(root->ItemPID(0x00F0)->GetValue(), Value::Long(300));
    // The cached start-address accessor shows the new value only after Refresh.
    root->Refresh();
    EXPECT_EQ(root->DMX512_START_ADDRESS(), 300);

    const QDateTime when(QDate(2009, 3, 7), QTime(14, 5, 9));
    root->ItemPID(0x0603)->SetValue(Value::Date(when));
    const QDateTime read = root->ItemPID(0x0603)->GetValue().toDate();
    // A tolerance of two seconds is allowed because the round trip between setting and reading the
    // time can take that long.
    EXPECT_LE(std::abs(read.secsTo(when)), 2);

    root->ItemPID(0x8001)->SetValue(Value::String(QByteArray("\x02", 1)));
    EXPECT_EQ(root->ItemPID(0x8001)->GetValue(Value::String("")),
              Value::String(QByteArray("\x02", 1)));
    // Only the building told of something: the parameter the head cannot describe.
    EXPECT_EQ(ui.messages.size(), 1u);

    // A device NACK reaches the caller as its number: FanMode refuses 3.
    EXPECT_EQ(Raised([&] { root->ItemPID(0x8001)->SetValue(Value::String("\x03")); }),
              NR_DATA_OUT_OF_RANGE);
    // The NACK adds no UI message; the count is still the single message left from building.
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(RdmModelTest, BroadcastSetGoesToEveryDevice) {
    const auto minimal = Build("7ff300000004");
    const auto head = Build("7ff100000575");
    sim.requests.clear();
    // The second argument, true, broadcasts the SET.
    minimal->SubDev(0)->ItemPID(0x1000)->SetValue(Value::Boolean(true), true);
    // Exactly one request is sent, not one per device.
    ASSERT_EQ(sim.requests.size(), 1u);
    EXPECT_EQ(sim.requests[0], QByteArray("\x39\x00\x00\x00\x10\x00\x01", 7));
    // The head was never addressed, yet it reads the value as set.
    EXPECT_EQ(head->SubDev(0)->ItemPID(0x1000)->GetValue(), Value::Boolean(true));
    EXPECT_EQ(minimal->SubDev(0)->ItemPID(0x1000)->GetValue(), Value::Boolean(true));
}

TEST_F(RdmModelTest, LocalErrorsAreShownAndSendNothing) {
    const auto head = Build("7ff100000575");
    RDM_SubDev* root = head->SubDev(0);
    const struct {
        std::function<Value()> call;
        const char* title;
        const char* text;
    } cases[] = {
        {[&] { return root->ItemPID(0x00F0)->SetValue(Value::Long(1)); }, "RDM_Call.SetValue",
         "Parameter type \"Long\" passed\r\nExpecting parameter type \"Integer\""},
        {[&] { return root->ItemPID(0x0001)->GetValue(); }, "RDM_Call.GetValue",
         "PID Not handled \"$0001\""},
        {[&] { return root->ItemPID(0x0200)->GetValue(); }, "RDM_Call.GetValue",
         "No parameter passed\r\nExpecting parameter type \"Byte\""},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        sim.requests.clear();
        // Each case returns an empty Value, sends nothing to the unit, and shows one message with
        // the given title and text.
        EXPECT_EQ(c.call(), Value());
        EXPECT_TRUE(sim.requests.empty());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, c.title);
        EXPECT_EQ(ui.messages[0].text, c.text);
    }
    // DMX_PERSONALITY answers two bytes where the call takes one: shown with the dump.
    ui.messages.clear();
    EXPECT_EQ(root->ItemPID(0x00E0)->GetValue(), Value());
    ASSERT_EQ(ui.messages.size(), 1u);
    // The two returned bytes are appended as a spaced hex dump after the message.
    EXPECT_EQ(ui.messages[0].text, "Invalid data returned from call\r\n01 03");
}

}  // namespace
}  // namespace qel
