// The device tool windows when the fixture misbehaves: it stops answering while a window
// is open or while it opens, answers a clock or a sensor definition of the wrong length,
// reports a personality its own list does not hold, or refuses a change. The fixture is a
// simulated moving head whose answers the test scripts per request; whatever the script
// lets through is answered by the head itself, so its own state stays the reference. Each
// window is opened by name with the sub-device a discovery found, as the device manager
// opens it, and is driven as a person does.
#include "core/Client.h"
#include "core/ErrTrap.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ListPick.h"
#include "support/RealTimeWaits.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"
#include "tools/ToolViews.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel {
namespace {

using namespace ErrTrap;
using test::Find;
using test::OpenModal;
using test::RdmAnswer;
using test::RdmRequest;
using test::TypeInto;

constexpr uint64_t kHead = 0x7FF1'0000'0576ull;
const QByteArray kHeadUid("\x7F\xF1\x00\x00\x05\x76", 6);

constexpr int kDeviceInfo = 0x0060, kDmxPersonality = 0x00E0, kSensorDefinition = 0x0200,
              kSensorValue = 0x0201, kLampHours = 0x0401, kLampState = 0x0403, kLampOnMode = 0x0404,
              kDisplayInvert = 0x0500, kDisplayLevel = 0x0501, kPanInvert = 0x0600,
              kTiltInvert = 0x0601, kPanTiltSwap = 0x0602, kRealTimeClock = 0x0603;
// E1.20 reasons of a refusal.
constexpr int kFormatError = 0x01, kUnsupportedCommandClass = 0x05, kDataOutOfRange = 0x06;

const QString kSettingRefused =
    QStringLiteral("The remote device does not support the setting for this Parameter");
const QString kSetRefused =
    QStringLiteral("The remote device does not support 'SET' Command for this Parameter");

void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// A key pressed in a control that has the focus.
void Press(QWidget* w, Qt::Key key) {
    ASSERT_NE(w, nullptr);
    w->setFocus();
    QTest::keyClick(w, key);
}

using test::PickFromList;

// A box the person meets and what the person answers in it.
struct Box {
    const char* title;
    MsgButtons buttons;
    MsgAnswer answer;
};

Box Asked(const char* title, MsgAnswer answer) {
    return {title, MsgButtons::RetryCancel, answer};
}
Box Told(const char* title) {
    return {title, MsgButtons::Ok, MsgAnswer::Ok};
}

std::string Shown(const test::ScriptedUi& ui) {
    std::string out;
    for (const test::ShownMessage& m : ui.messages)
        out += (m.title + QStringLiteral(": ") + m.text + QStringLiteral(" | ")).toStdString();
    return out;
}

class DeviceToolsFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterToolViews();
        // The unit's replies take real time; window events run meanwhile.
        ui.onWait = test::RunEventsFor;
        sim.AttachScripted("moving-head", kHead, [this](const RdmRequest& r) {
            requests.push_back(r);
            if (silent) return RdmAnswer::NoAnswer();
            return answer ? answer(r) : RdmAnswer::Passed();
        });
        Client::USB_OpenPort(1);
    }
    void TearDown() override {
        devices.clear();
        Client::USB_Disconnect();
    }

    // Discovers the line once: the head's device index.
    int Discover() {
        if (index == 0) {
            const int32_t state = test::DiscoverLine();
            for (int i = 1; i <= (state & 0xFF); ++i)
                if (Client::QEL_GetDeviceUID(i) == kHeadUid) index = i;
        }
        EXPECT_NE(index, 0) << "the head was not found";
        return index;
    }

    // The head's model, built as the device manager builds it.
    RDM_SubDev& Head() {
        const int device = Discover();
        devices.push_back(std::make_unique<RDM_Device>());
        devices.back()->Initialise(device);
        // Its firmware leaves one manufacturer parameter undescribed, told while it is built.
        for (const auto& message : ui.messages)
            EXPECT_EQ(message.title, QStringLiteral("Device Parameter Description"));
        ui.messages.clear();
        requests.clear();
        return *devices.back()->SubDev(0);
    }

    // What the head holds for `pid`, asked through the unit.
    QByteArray Held(int pid) { return Client::QEL_RDMGet(index, 0, pid); }

    int SetsOf(int pid) const {
        int n = 0;
        for (const RdmRequest& r : requests)
            n += r.set && r.pid == pid;
        return n;
    }

    // The boxes met were `boxes`, in order.
    void ExpectBoxes(const std::vector<Box>& boxes) {
        ASSERT_EQ(ui.messages.size(), boxes.size()) << Shown(ui);
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(ui.messages[i].title, QString::fromLatin1(boxes[i].title)) << i;
            EXPECT_EQ(ui.messages[i].buttons, boxes[i].buttons) << i;
        }
    }
    void AnswerBoxes(const std::vector<Box>& boxes) {
        ui.answers.clear();
        for (const Box& b : boxes)
            ui.answers.push_back(b.answer);
    }

    test::SimUnitLibrary sim{"unit \"DMX-QEL\"\n"};
    test::ScriptedUi ui;
    int index = 0;
    bool silent = false;
    std::function<RdmAnswer(const RdmRequest&)> answer;
    std::vector<RdmRequest> requests;
    std::vector<std::unique_ptr<RDM_Device>> devices;
};

// ---- A fixture that stops answering

// The fixture falls silent just before the person changes something. Where the window
// asks, Retry asks again (the fixture is still silent) and Cancel gets the person out:
// the window closes and the device manager hears the code given.
TEST_F(DeviceToolsFaultsTest, AFixtureSilentWhileAWindowIsOpenLetsThePersonOut) {
    const struct {
        const char* name;
        const char* view;
        std::function<void(QWidget&)> act;
        std::vector<Box> boxes;
        int32_t code;
    } cases[] = {
        {"address entered",
         "Device_DMX",
         [](QWidget& v) { TypeInto(Find<QLineEdit>(v, "TextAddress"), "100"); },
         {Asked("DMX Address", MsgAnswer::Retry), Asked("DMX Address", MsgAnswer::Cancel)},
         ErrSYS_Device},
        {"slots listed",
         "Device_DMX",
         [](QWidget& v) { Click(Find<QPushButton>(v, "Button_Slots")); },
         {Asked("Slot Description", MsgAnswer::Retry),
          Asked("Slot Description", MsgAnswer::Cancel)},
         ErrSYS_Device},
        // A missing answer to a picked personality is no question: it is told and the
        // window closes with it.
        {"personality picked",
         "Device_DMX",
         [](QWidget& v) { Press(Find<QComboBox>(v, "ComboPerson"), Qt::Key_Down); },
         {Told("Device_DMX.SelectPerson_Change")},
         ErrRDM_Response_Missing},
        // The lamp window closes by its watchdog, with nothing more for the manager.
        {"lamp state picked",
         "Device_Lamp",
         [](QWidget& v) { Press(Find<QComboBox>(v, "Combo_State"), Qt::Key_Down); },
         {Asked("Device Lamp", MsgAnswer::Retry), Asked("Device Lamp", MsgAnswer::Cancel)},
         0},
        {"lamp hours entered",
         "Device_Lamp",
         [](QWidget& v) { TypeInto(Find<QLineEdit>(v, "Text_Hours"), "2000"); },
         {Asked("Device Lamp", MsgAnswer::Retry), Asked("Device Lamp", MsgAnswer::Cancel)},
         0},
        {"lamp refreshed",
         "Device_Lamp",
         [](QWidget& v) { Click(Find<QPushButton>(v, "Button_Refresh")); },
         {Told("Device_Lamp.UpdateFields")},
         0},
        {"display level moved",
         "Device_Display",
         [](QWidget& v) { Press(Find<QSlider>(v, "Slider_Intensity"), Qt::Key_Home); },
         {Asked("Device Display", MsgAnswer::Retry), Asked("Device Display", MsgAnswer::Cancel)},
         ErrSYS_Device},
        {"display inversion clicked",
         "Device_Display",
         [](QWidget& v) { Click(Find<QRadioButton>(v, "Option1")); },
         {Asked("Device Display", MsgAnswer::Retry), Asked("Device Display", MsgAnswer::Cancel)},
         ErrSYS_Device},
        {"pan inversion clicked",
         "Device_PanTilt",
         [](QWidget& v) { Click(Find<QCheckBox>(v, "Check_Option1")); },
         {Asked("Device Pan & Tilt", MsgAnswer::Retry),
          Asked("Device Pan & Tilt", MsgAnswer::Cancel)},
         ErrSYS_Device},
        // A reset that is not confirmed is no failure for the manager.
        {"reset",
         "Device_Reset",
         [](QWidget& v) {
             Click(Find<QRadioButton>(v, "Option_Mode0"));
             Click(Find<QPushButton>(v, "Button_Reset"));
         },
         {Asked("Device Reset", MsgAnswer::Retry), Asked("Device Reset", MsgAnswer::Cancel)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RDM_SubDev& sub = Head();
        QPointer<QWidget> opened;
        const int32_t code = OpenModal(c.view, &sub, [&](QWidget& view) {
            opened = &view;
            EXPECT_TRUE(ui.messages.empty()) << Shown(ui);
            silent = true;
            AnswerBoxes(c.boxes);
            c.act(view);
        });
        silent = false;
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(!opened || !opened->isVisible());
        ExpectBoxes(c.boxes);
        ui.messages.clear();
    }
}

// Silent from the window's first request: it asks under its own title and, cancelled,
// never opens; the manager hears that the device failed.
TEST_F(DeviceToolsFaultsTest, AFixtureSilentWhileAWindowOpensKeepsItShut) {
    const struct {
        const char* view;
        std::vector<Box> boxes;
    } cases[] = {
        {"Device_DMX",
         {Asked("DMX Setting - DEVICE_MODEL_DESCRIPTION", MsgAnswer::Retry),
          Asked("DMX Setting - DEVICE_MODEL_DESCRIPTION", MsgAnswer::Cancel)}},
        // The lamp's fields are filled by a procedure of their own, which tells its
        // failure before the window asks.
        {"Device_Lamp",
         {Told("Device_Lamp.UpdateFields"), Asked("Device Lamp", MsgAnswer::Retry),
          Told("Device_Lamp.UpdateFields"), Asked("Device Lamp", MsgAnswer::Cancel)}},
        {"Device_Clock",
         {Asked("Real Time Clock", MsgAnswer::Retry), Asked("Real Time Clock", MsgAnswer::Cancel)}},
        {"Device_Display",
         {Asked("Device Display", MsgAnswer::Retry), Asked("Device Display", MsgAnswer::Cancel)}},
        {"Device_PanTilt",
         {Asked("Device Pan & Tilt", MsgAnswer::Retry),
          Asked("Device Pan & Tilt", MsgAnswer::Cancel)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        RDM_SubDev& sub = Head();
        silent = true;
        AnswerBoxes(c.boxes);
        bool opened = false;
        const int32_t code = OpenModal(c.view, &sub, [&](QWidget&) { opened = true; });
        silent = false;
        EXPECT_EQ(code, ErrSYS_Device);
        EXPECT_FALSE(opened);
        ExpectBoxes(c.boxes);
        ui.messages.clear();
    }
}

// Apply to a silent fixture: Retry sends the time again, Cancel leaves the window open
// with Apply still on offer, and the time goes once the fixture answers again.
TEST_F(DeviceToolsFaultsTest, ClockApplyToASilentFixtureCanBeSentAgain) {
    RDM_SubDev& sub = Head();
    const auto fixtureClock = [&] {
        const QByteArray d = Held(kRealTimeClock);
        if (d.size() != 7) return QDateTime();
        return QDateTime(QDate((uint8_t(d[0]) << 8) | uint8_t(d[1]), d[2], d[3]),
                         QTime(d[4], d[5], d[6]));
    };
    const int32_t code = OpenModal("Device_Clock", &sub, [&](QWidget& view) {
        auto* pick = Find<QDateTimeEdit>(view, "Pick_Date");
        auto* apply = Find<QPushButton>(view, "Button_Apply");

        // Silent until the person has been asked once; Retry then gets through.
        answer = [&](const RdmRequest& r) {
            return r.set && r.pid == kRealTimeClock && ui.messages.empty() ? RdmAnswer::NoAnswer()
                                                                           : RdmAnswer::Passed();
        };
        const QDateTime first(QDate(2012, 6, 1), QTime(8, 30, 0));
        pick->setDateTime(first);
        ui.answers = {MsgAnswer::Retry};
        Click(apply);
        ExpectBoxes({Asked("Real Time Clock", MsgAnswer::Retry)});
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_LE(std::abs(fixtureClock().secsTo(first)), 2);
        ui.messages.clear();

        // Silent for good: Cancel keeps the window and the time to send.
        answer = nullptr;
        const QDateTime second(QDate(2020, 2, 29), QTime(23, 59, 0));
        pick->setDateTime(second);
        silent = true;
        ui.answers = {MsgAnswer::Cancel};
        Click(apply);
        silent = false;
        ExpectBoxes({Asked("Real Time Clock", MsgAnswer::Cancel)});
        EXPECT_TRUE(view.isVisible());
        EXPECT_TRUE(apply->isEnabled());
        EXPECT_GT(std::abs(fixtureClock().secsTo(second)), 60);
        ui.messages.clear();

        // The window counted on while it waited: the time on show goes.
        const QDateTime onShow = pick->dateTime();
        Click(apply);
        EXPECT_TRUE(ui.messages.empty()) << Shown(ui);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_LE(std::abs(fixtureClock().secsTo(onShow)), 2);
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
    EXPECT_EQ(code, 0);
}

// ---- Answers of the wrong length and figures out of their range

TEST_F(DeviceToolsFaultsTest, AClockOfTheWrongLengthIsToldAndTheWindowStaysShut) {
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"short", std::string("\x07\xE5\x03\x07\x0E\x05", 6)},
        {"long", std::string("\x07\xE5\x03\x07\x0E\x05\x09\x00", 8)},
        {"empty", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RDM_SubDev& sub = Head();
        answer = [&](const RdmRequest& r) {
            return !r.set && r.pid == kRealTimeClock ? RdmAnswer::Acked(c.data)
                                                     : RdmAnswer::Passed();
        };
        bool opened = false;
        const int32_t code = OpenModal("Device_Clock", &sub, [&](QWidget&) { opened = true; });
        answer = nullptr;
        EXPECT_FALSE(opened);
        EXPECT_EQ(code, ErrRDM_Response_Format);
        ExpectBoxes({Told("RDM_Call.GetValue")});
        ui.messages.clear();
    }
}

TEST_F(DeviceToolsFaultsTest, ASensorDefinitionCutShortIsToldAndTheWindowStaysShut) {
    // The second sensor's definition stops before its fixed fields end.
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"one byte short", std::string("\x01\x00\x01\x00\xFF\xEC\x00\x64\x00\x00\x00\x3C", 12)},
        {"its number only", std::string("\x01", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RDM_SubDev& sub = Head();
        answer = [&](const RdmRequest& r) {
            return !r.set && r.pid == kSensorDefinition && r.data == std::string("\x01", 1)
                       ? RdmAnswer::Acked(c.data)
                       : RdmAnswer::Passed();
        };
        bool opened = false;
        const int32_t code = OpenModal("Device_Sensor", &sub, [&](QWidget&) { opened = true; });
        answer = nullptr;
        EXPECT_FALSE(opened);
        EXPECT_EQ(code, ErrRDM_Response_Format);
        ExpectBoxes({Told("RDM_Sensor.Initialise")});
        ui.messages.clear();
    }
}

// A reading cut short while the window refreshes: asked about, and Cancel closes it.
TEST_F(DeviceToolsFaultsTest, ASensorReadingCutShortIsAskedAboutAndCancelCloses) {
    RDM_SubDev& sub = Head();
    const int32_t code = OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        Click(Find<QPushButton>(view, "ButtonUpdate1"));
        answer = [](const RdmRequest& r) {
            return !r.set && r.pid == kSensorValue
                       ? RdmAnswer::Acked(std::string("\x00\x00\x55", 3))
                       : RdmAnswer::Passed();
        };
        const std::vector<Box> boxes = {Asked("Device Sensor Update", MsgAnswer::Retry),
                                        Asked("Device Sensor Update", MsgAnswer::Cancel)};
        AnswerBoxes(boxes);
        QMetaObject::invokeMethod(view.findChild<QTimer*>("TimerUpdate"), "timeout");
        ExpectBoxes(boxes);
    });
    EXPECT_EQ(code, ErrSYS_Device);
}

// The fixture names a personality its list does not hold, in its device information and
// in its personality answer alike: the window tells so and does not open.
TEST_F(DeviceToolsFaultsTest, APersonalityOutsideTheFixturesListKeepsTheDmxWindowShut) {
    const int count = 3;  // the head's personalities
    const QByteArray info = [&] {
        Discover();
        return Held(kDeviceInfo);
    }();
    ASSERT_EQ(info.size(), 19);
    ASSERT_EQ(uint8_t(info[13]), count);
    for (const int used : {0, count + 1, 255}) {
        SCOPED_TRACE(used);
        QByteArray reported = info;
        reported[12] = char(used);
        answer = [&](const RdmRequest& r) {
            if (r.set || r.subDevice != 0) return RdmAnswer::Passed();
            if (r.pid == kDeviceInfo) return RdmAnswer::Acked(reported.toStdString());
            if (r.pid == kDmxPersonality)
                return RdmAnswer::Acked(std::string{char(used), char(count)});
            return RdmAnswer::Passed();
        };
        RDM_SubDev& sub = Head();
        ASSERT_EQ(sub.DMX512_PERSONALITY_USED(), used);
        bool opened = false;
        const int32_t code = OpenModal("Device_DMX", &sub, [&](QWidget&) { opened = true; });
        EXPECT_FALSE(opened);
        EXPECT_EQ(code, ErrSYS_Device);
        ExpectBoxes({Told("Device DMX Settings")});
        EXPECT_EQ(SetsOf(kDmxPersonality), 0);
        ui.messages.clear();
        answer = nullptr;
    }
}

// ---- Refused changes

// Which of the option buttons `prefix`0, 1, ... is chosen.
QString Checked(const QWidget& view, const char* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        const auto* option =
            view.findChild<QAbstractButton*>(QString::fromLatin1(prefix) + QString::number(i));
        if (option && option->isChecked()) return QString::number(i);
    }
    return QStringLiteral("none");
}

// The fixture refuses the change: the person is told why and the control shows again
// what the fixture holds. (The DMX address and a lamp state the fixture only reports are
// refused by the fixture itself elsewhere.)
TEST_F(DeviceToolsFaultsTest, ARefusedChangePutsTheControlBackToWhatTheFixtureHolds) {
    using Reading = std::function<QString(const QWidget&)>;
    const Reading stateList = [](const QWidget& v) {
        return Find<QComboBox>(v, "Combo_State")->currentText();
    };
    const Reading modeList = [](const QWidget& v) {
        return Find<QComboBox>(v, "Combo_Mode")->currentText();
    };
    const Reading hoursField = [](const QWidget& v) {
        return Find<QLineEdit>(v, "Text_Hours")->text();
    };
    const Reading inversion = [](const QWidget& v) { return Checked(v, "Option", 3); };
    const Reading slider = [](const QWidget& v) {
        return QString::number(Find<QSlider>(v, "Slider_Intensity")->value());
    };
    const auto box = [](const char* name) {
        return [name](const QWidget& v) {
            return Find<QCheckBox>(v, QString::fromLatin1(name))->isChecked()
                       ? QStringLiteral("on")
                       : QStringLiteral("off");
        };
    };
    const struct {
        const char* name;
        const char* view;
        int pid, reason;
        std::function<void(QWidget&)> change;
        Reading shown;
        const char* title;
    } cases[] = {
        {"lamp state", "Device_Lamp", kLampState, kUnsupportedCommandClass,
         [](QWidget& v) { PickFromList(Find<QComboBox>(v, "Combo_State"), "LAMP_STANDBY"); },
         stateList, "Lamp State"},
        {"lamp on-mode", "Device_Lamp", kLampOnMode, kDataOutOfRange,
         [](QWidget& v) { PickFromList(Find<QComboBox>(v, "Combo_Mode"), "MODE_ON"); }, modeList,
         "Lamp On-Mode"},
        {"lamp on-mode", "Device_Lamp", kLampOnMode, kUnsupportedCommandClass,
         [](QWidget& v) { PickFromList(Find<QComboBox>(v, "Combo_Mode"), "MODE_OFF"); }, modeList,
         "Lamp On-Mode"},
        {"lamp hours", "Device_Lamp", kLampHours, kDataOutOfRange,
         [](QWidget& v) { TypeInto(Find<QLineEdit>(v, "Text_Hours"), "99999999"); }, hoursField,
         "Lamp Hours"},
        {"lamp hours", "Device_Lamp", kLampHours, kUnsupportedCommandClass,
         [](QWidget& v) { TypeInto(Find<QLineEdit>(v, "Text_Hours"), "0"); }, hoursField,
         "Lamp Hours"},
        {"display inversion", "Device_Display", kDisplayInvert, kDataOutOfRange,
         [](QWidget& v) { Click(Find<QRadioButton>(v, "Option1")); }, inversion, "Device Display"},
        {"display inversion", "Device_Display", kDisplayInvert, kUnsupportedCommandClass,
         [](QWidget& v) { Click(Find<QRadioButton>(v, "Option0")); }, inversion, "Device Display"},
        {"display level", "Device_Display", kDisplayLevel, kUnsupportedCommandClass,
         [](QWidget& v) { Press(Find<QSlider>(v, "Slider_Intensity"), Qt::Key_Home); }, slider,
         "Device Display"},
        {"pan inversion", "Device_PanTilt", kPanInvert, kDataOutOfRange,
         [](QWidget& v) { Click(Find<QCheckBox>(v, "Check_Option1")); }, box("Check_Option1"),
         "Pan & Tilt"},
        {"tilt inversion", "Device_PanTilt", kTiltInvert, kUnsupportedCommandClass,
         [](QWidget& v) { Click(Find<QCheckBox>(v, "Check_Option2")); }, box("Check_Option2"),
         "Pan & Tilt"},
        {"pan/tilt swap", "Device_PanTilt", kPanTiltSwap, kDataOutOfRange,
         [](QWidget& v) { Click(Find<QCheckBox>(v, "Check_Option3")); }, box("Check_Option3"),
         "Pan & Tilt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) +
                     (c.reason == kDataOutOfRange ? " out of range" : " without SET"));
        RDM_SubDev& sub = Head();
        const QByteArray held = Held(c.pid);
        answer = [&](const RdmRequest& r) {
            return r.set && r.pid == c.pid ? RdmAnswer::Nacked(c.reason) : RdmAnswer::Passed();
        };
        const int32_t code = OpenModal(c.view, &sub, [&](QWidget& view) {
            const QString before = c.shown(view);
            c.change(view);
            EXPECT_EQ(SetsOf(c.pid), 1);
            ASSERT_EQ(ui.messages.size(), 1u) << Shown(ui);
            EXPECT_EQ(ui.messages[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(ui.messages[0].text,
                      c.reason == kDataOutOfRange ? kSettingRefused : kSetRefused);
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
            EXPECT_TRUE(view.isVisible());
            EXPECT_EQ(c.shown(view), before);
            EXPECT_EQ(Held(c.pid), held);
            Click(Find<QPushButton>(view, "Button_Exit"));
        });
        answer = nullptr;
        EXPECT_EQ(code, 0);
        ui.messages.clear();
    }
}

// A display level refused as out of range is no refusal the window expects: it is told
// under the procedure and the window closes with it.
TEST_F(DeviceToolsFaultsTest, ADisplayLevelOutOfRangeClosesTheWindowWithTheRefusal) {
    RDM_SubDev& sub = Head();
    const QByteArray held = Held(kDisplayLevel);
    answer = [](const RdmRequest& r) {
        return r.set && r.pid == kDisplayLevel ? RdmAnswer::Nacked(kDataOutOfRange)
                                               : RdmAnswer::Passed();
    };
    const int32_t code = OpenModal("Device_Display", &sub, [&](QWidget& view) {
        Press(Find<QSlider>(view, "Slider_Intensity"), Qt::Key_End);
    });
    answer = nullptr;
    EXPECT_EQ(code, NR_DATA_OUT_OF_RANGE);
    ExpectBoxes({Told("Device_Display.Intensity_Change")});
    EXPECT_EQ(Held(kDisplayLevel), held);
}

// ---- Timers end with their window

// Each window's timer is running (or about to fire) when the person closes the window:
// after that nothing more reaches the fixture and the manager hears nothing of it.
TEST_F(DeviceToolsFaultsTest, TimersStopWhenTheirWindowCloses) {
    const struct {
        const char* view;
        const char* timer;
        const char* exit;
        std::function<void(QWidget&)> start;
        int refusedPid;  // the change the fixture fails, starting the timer; 0 for none
        const char* told;
    } cases[] = {
        {"Device_Sensor", "TimerUpdate", "ButtonExit",
         [](QWidget& v) { Click(Find<QPushButton>(v, "ButtonUpdate1")); }, 0, nullptr},
        {"Device_Clock", "Timer_Tick", "Button_Exit", [](QWidget&) {}, 0, nullptr},
        // A failed change closes the window once the timer fires.
        {"Device_Lamp", "Watchdog", "Button_Exit",
         [](QWidget& v) { Press(Find<QComboBox>(v, "Combo_Mode"), Qt::Key_Down); }, kLampOnMode,
         "Device_Lamp.Select Mode"},
        {"Device_DMX", "Timer_Die", "Button_Exit",
         [](QWidget& v) { Press(Find<QComboBox>(v, "ComboPerson"), Qt::Key_Down); },
         kDmxPersonality, "Device_DMX.SelectPerson_Change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        RDM_SubDev& sub = Head();
        answer = [&](const RdmRequest& r) {
            return r.set && r.pid == c.refusedPid ? RdmAnswer::Nacked(kFormatError)
                                                  : RdmAnswer::Passed();
        };
        size_t atClose = 0;
        const int32_t code = OpenModal(c.view, &sub, [&](QWidget& view) {
            QPointer<QTimer> timer = view.findChild<QTimer*>(QString::fromLatin1(c.timer));
            ASSERT_NE(timer, nullptr);
            c.start(view);
            EXPECT_TRUE(timer->isActive());
            if (c.told) {
                ExpectBoxes({Told(c.told)});
                EXPECT_EQ(SetsOf(c.refusedPid), 1);
            }
            atClose = requests.size();
            Click(Find<QPushButton>(view, QString::fromLatin1(c.exit)));
            EXPECT_TRUE(!timer || !timer->isActive());
            // Longer than any of these timers takes.
            test::Pause(1300);
            EXPECT_EQ(requests.size(), atClose);
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(requests.size(), atClose);
        ExpectBoxes(c.told ? std::vector<Box>{Told(c.told)} : std::vector<Box>{});
        ui.messages.clear();
        answer = nullptr;
    }
}

}  // namespace
}  // namespace qel
