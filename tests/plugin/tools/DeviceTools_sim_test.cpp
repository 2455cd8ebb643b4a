// The device tool windows as a person uses them, against the fixtures of a simulated unit
// through the library's real code: each window is opened by name with the sub-device a
// discovery found, what it shows is read against the fixture's own state, and each change
// is checked in the fixture.
//
// The simulator's headers come first: a member of theirs is named like one of Qt's keywords.
#include "device_model.h"
#include "virtual_device.h"

#include "core/Client.h"
#include "core/ErrTrap.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ListPick.h"
#include "support/ModalScript.h"
#include "support/RealTimeWaits.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"
#include "tools/ToolViews.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace qel {
namespace {

using namespace ErrTrap;
using test::Find;
using test::OpenModal;
using test::TypeInto;

// A moving head of one manufacturer and a plain fixture of another.
const char* const kRig =
    "unit \"DMX-QEL\"\n"
    "fixture moving-head uid=7FF1:00000575\n"
    "fixture minimal uid=7FF3:00000004\n";
// The moving head's UID from kRig as six raw bytes, so Root can compare it with what
// QEL_GetDeviceUID returns.
const QByteArray kHeadUid("\x7F\xF1\x00\x00\x05\x75", 6);

// Clicks 8 pixels in from the left at half the widget's height. An ASSERT inside a void helper
// returns only from the helper, so a null widget fails the test but the calling lambda goes on.
void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// Fires a view's timer as its interval passing would.
void Fire(QTimer* timer, int times = 1) {
    // invokeMethod on a timer in the test's own thread emits timeout at once, so each pass runs
    // the view's tick handler synchronously. Five passes therefore advance a view by five ticks
    // without waiting five real seconds.
    ASSERT_NE(timer, nullptr);
    for (int i = 0; i < times; ++i)
        QMetaObject::invokeMethod(timer, "timeout");
}

// Opens a list and clicks the entry with `text`, as a person does; the window is
// active again afterwards, for the keys that follow.
void Pick(QComboBox* list, const QString& text) {
    // Picking through the opened list, rather than setting the index, makes the view react as it
    // would to a person's choice.
    test::PickFromList(list, text);
    list->window()->activateWindow();
    // Waits up to two seconds. As an EXPECT, a timeout is reported but the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(list->window(), 2000));
}

// Keeps the items in list order, so a comparison checks both the texts and their order.
QStringList Entries(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Each test gets a fresh simulator built from kRig, a fresh scripted UI and empty caches. Fixture
// state changed in one test therefore never reaches another.
class DeviceToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs before any tool window is opened by name.
        RegisterToolViews();
        // The unit's replies take real time; window events run meanwhile.
        ui.onWait = test::RunEventsFor;
        // Root's discovery talks to the unit, so the port must be open first.
        Client::USB_OpenPort(1);
    }
    void TearDown() override {
        // The devices are destroyed while the port is still open, before USB_Disconnect.
        devices.clear();
        Client::USB_Disconnect();
    }

    // Discovers the line once and builds the device that has `uid`.
    RDM_SubDev& Root(const QByteArray& uid = kHeadUid) {
        // Discovery runs only on the first call. A second Root in the same test, as in the
        // personalities test, reuses the cached UIDs but still builds a new device, which then
        // reads the fixture's state as it is at that moment.
        if (found.empty()) {
            const int32_t state = test::DiscoverLine();
            // The loop takes the low byte of the discovery state as the number of devices found,
            // and device indices are 1-based. For example, a low byte of 2 gives indices 1 and 2.
            for (int i = 1; i <= (state & 0xFF); ++i)
                found.push_back(Client::QEL_GetDeviceUID(i));
        }
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i] != uid) continue;
            devices.push_back(std::make_unique<RDM_Device>());
            // Position i in found plus one is the unit's device index again.
            devices.back()->Initialise(static_cast<int>(i) + 1);
            // The head has a manufacturer parameter its firmware will not describe; the
            // model tells so while it is built, before any tool window opens.
            for (const auto& message : ui.messages)
                EXPECT_EQ(message.title, QStringLiteral("Device Parameter Description"));
            // Cleared so that a test expecting ui.messages to be empty sees only what the window
            // itself raised.
            ui.messages.clear();
            // The RDM_Device is held by a unique_ptr, so this reference stays valid when devices
            // grows, until TearDown clears it.
            return *devices.back()->SubDev(0);
        }
        ADD_FAILURE() << "fixture not found";
        // The function must return a reference, so it throws after recording the failure. gtest
        // catches the exception and ends the test.
        throw std::runtime_error("fixture not found");
    }

    // The fixture indices follow the order of the fixture lines in kRig. Fields set before Root
    // are what the device reads while it is built.
    qelsim::DeviceModel& Head() { return sim.Fixture(0)->Model(0); }
    qelsim::DeviceModel& Plain() { return sim.Fixture(1)->Model(0); }

    // Built from kRig for each test, so every test starts from the simulated fixtures' default
    // values.
    test::SimUnitLibrary sim{kRig};
    test::ScriptedUi ui;
    // UIDs in the order the unit reports them; the position plus one is the device index.
    std::vector<QByteArray> found;
    std::vector<std::unique_ptr<RDM_Device>> devices;
};

// ---- What a fixture says is shown as it says it

// A fixture's model description and label hold markup and control characters; the
// window shows them as characters, cut to what a fixture's text may hold, and no label
// of it would render markup.
TEST_F(DeviceToolsTest, FixtureTextsAreShownAsTextNeverAsMarkup) {
    // The description mixes HTML tags with the BEL and ESC control characters.
    Head().modelDescription = "<b>x</b><a href=x>y</a>\x07\x1b";
    Head().label = "<h1>Big</h1>\t<i>i</i>";
    RDM_SubDev& sub = Root();
    OpenModal("Device_DMX", &sub, [&](QWidget& view) {
        auto* model = Find<QLabel>(view, "LabelModel");
        // The control characters come back as their Unicode control pictures, U+2407 for BEL and
        // U+241B for ESC, while the tags stay literal. In the label, the tab becomes U+2409.
        EXPECT_EQ(model->text(), QStringLiteral("<b>x</b><a href=x>y</a>\u2407\u241B"));
        EXPECT_EQ(model->textFormat(), Qt::PlainText);
        auto* label = Find<QLabel>(view, "LabelDeviceLabel");
        EXPECT_EQ(label->text(), QStringLiteral("<h1>Big</h1>\u2409<i>i</i>"));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Every label in the window is checked, not just the two that show fixture text.
        for (const QLabel* any : view.findChildren<QLabel*>())
            EXPECT_EQ(any->textFormat(), Qt::PlainText) << any->objectName().toStdString();
        view.close();
    });
    // Root cleared the build-time messages, so this covers only the window.
    EXPECT_TRUE(ui.messages.empty());
}

// ---- DMX address and personality

TEST_F(DeviceToolsTest, DmxShowsAndSetsAddressAndPersonality) {
    RDM_SubDev& sub = Root();
    const int32_t code = OpenModal("Device_DMX", &sub, [&](QWidget& view) {
        EXPECT_EQ(view.windowTitle(), QStringLiteral(" DMX Settings - Device Root"));
        // These are the simulated moving head's default description and label.
        EXPECT_EQ(Find<QLabel>(view, "LabelModel")->text(), QStringLiteral("Orbit 575 Spot"));
        EXPECT_EQ(Find<QLabel>(view, "LabelDeviceLabel")->text(),
                  QStringLiteral("Stage left spot"));
        auto* person = Find<QComboBox>(view, "ComboPerson");
        EXPECT_EQ(Entries(person),
                  QStringList({"Standard 16 channel", "Basic 8 channel", "Extended 24 channel"}));
        EXPECT_EQ(person->currentText(), QStringLiteral("Standard 16 channel"));
        auto* footprint = Find<QLineEdit>(view, "TextFootprint");
        // The footprint field ends in a space, so the comparison is exact; the address field is
        // trimmed because of its padding.
        EXPECT_EQ(footprint->text(), QStringLiteral("16 "));
        auto* address = Find<QLineEdit>(view, "TextAddress");
        EXPECT_EQ(address->text().trimmed(), QStringLiteral("1"));
        test::SaveShot(view, "tools", "Device_DMX");

        TypeInto(address, "100");
        // The fixture already holds 100 when TypeInto returns, so the view sends the address as
        // soon as typing ends.
        EXPECT_EQ(Head().startAddress, 100);

        Pick(person, "Basic 8 channel");
        // "Basic 8 channel" is the second entry, and the fixture numbers personalities from 1,
        // hence 2. The view's footprint field and the sub-device's footprint both follow, at 8.
        EXPECT_EQ(Head().personality, 2);
        EXPECT_EQ(footprint->text(), QStringLiteral("8 "));
        EXPECT_EQ(sub.DMX512_FOOTPRINT(), 8);
        EXPECT_TRUE(ui.messages.empty());

        // Beyond the line: the fixture refuses, the field shows what it holds again.
        TypeInto(address, "600");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Remote Device DMX Address"));
        EXPECT_EQ(Head().startAddress, 100);
        // After the refusal the field shows the value the fixture still holds, and keeps the focus
        // so the person can type again.
        EXPECT_EQ(address->text().trimmed(), QStringLiteral("100"));
        EXPECT_TRUE(address->hasFocus());
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
    // Closing with Button_Exit makes OpenModal return 0.
    EXPECT_EQ(code, 0);
}

TEST_F(DeviceToolsTest, DmxSlotsListEachSlotAndTheOnesNotDescribed) {
    // Personality 3 is the third entry, "Extended 24 channel".
    Head().personality = 3;  // the extended mode has a slot it does not describe
    RDM_SubDev& sub = Root();
    OpenModal("Device_DMX", &sub, [&](QWidget& view) {
        auto* slotsButton = Find<QPushButton>(view, "Button_Slots");
        ASSERT_TRUE(slotsButton->isEnabled());
        Click(slotsButton);
        ASSERT_EQ(ui.messages.size(), 1u);
        const test::ShownMessage& m = ui.messages[0];
        EXPECT_EQ(m.title, QStringLiteral("Slot Description"));
        EXPECT_EQ(m.icon, MsgIcon::Information);
        const QStringList lines = m.text.split('\n', Qt::SkipEmptyParts);
        // One line per slot of the 24-channel mode, with slot numbers in two digits. The slot the
        // fixture leaves undescribed reads "Not stated".
        ASSERT_EQ(lines.size(), 24);
        EXPECT_EQ(lines[0], QStringLiteral("Slot 01: Pan"));
        EXPECT_EQ(lines[15], QStringLiteral("Slot 16: Control"));
        EXPECT_EQ(lines[23], QStringLiteral("Slot 24: Not stated"));
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

TEST_F(DeviceToolsTest, DmxPersonalitiesWithoutDescriptionsOrWithoutAny) {
    // Twelve personalities that the fixture does not describe.
    Head().pids.erase(0x00E1);
    // resize appends copies of the second personality until there are twelve. With the description
    // parameter erased, no entry has a name of its own.
    Head().personalities.resize(12, Head().personalities[1]);
    Head().personality = 10;
    RDM_SubDev& head = Root();
    OpenModal("Device_DMX", &head, [&](QWidget& view) {
        auto* person = Find<QComboBox>(view, "ComboPerson");
        ASSERT_EQ(person->count(), 12);
        const struct {
            int index;
            const char* text;
        } cases[] = {{0, "DMX Personality  1"},
                     {8, "DMX Personality  9"},
                     {9, "DMX Personality 10"},
                     {11, "DMX Personality 12"}};
        for (const auto& c : cases)
            EXPECT_EQ(person->itemText(c.index), QString::fromLatin1(c.text));
        // The fixture's personality 10 is list index 9.
        EXPECT_EQ(person->currentText(), QStringLiteral("DMX Personality 10"));
        Click(Find<QPushButton>(view, "Button_Exit"));
    });

    // A fixture without personalities.
    Plain().personalities.clear();
    Plain().personality = 0;
    // The six bytes are the plain fixture's UID from kRig. Discovery is not repeated.
    RDM_SubDev& plain = Root(QByteArray("\x7F\xF3\x00\x00\x00\x04", 6));
    OpenModal("Device_DMX", &plain, [&](QWidget& view) {
        auto* person = Find<QComboBox>(view, "ComboPerson");
        // With no personalities, the list shows a fixed text and is disabled, as is the slots
        // button.
        EXPECT_EQ(person->currentText(), QStringLiteral("No DMX Personality"));
        EXPECT_FALSE(person->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(view, "Button_Slots")->isEnabled());
        test::SaveShot(view, "tools", "Device_DMX_none");
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
    EXPECT_TRUE(ui.messages.empty());
}

// ---- lamp

TEST_F(DeviceToolsTest, LampShowsAndSetsTheLamp) {
    RDM_SubDev& sub = Root();
    OpenModal("Device_Lamp", &sub, [&](QWidget& view) {
        auto* state = Find<QComboBox>(view, "Combo_State");
        auto* mode = Find<QComboBox>(view, "Combo_Mode");
        auto* hours = Find<QLineEdit>(view, "Text_Hours");
        EXPECT_EQ(state->currentText(), QStringLiteral("LAMP_ON"));
        EXPECT_EQ(mode->currentText(), QStringLiteral("MODE_DMX"));
        // Lamp hours and strikes are zero-padded to six digits.
        EXPECT_EQ(hours->text(), QStringLiteral("001234"));
        EXPECT_EQ(Find<QLineEdit>(view, "Text_Strike")->text(), QStringLiteral("000321"));
        test::SaveShot(view, "tools", "Device_Lamp");

        Pick(state, "LAMP_STANDBY");
        // The views map LAMP_STANDBY to 3 and MODE_ON to 2 in the fixture.
        EXPECT_EQ(Head().lampState, 3);
        Pick(mode, "MODE_ON");
        EXPECT_EQ(Head().lampOnMode, 2);
        TypeInto(hours, "2000");
        EXPECT_EQ(Head().lampHours, 2000u);
        EXPECT_TRUE(ui.messages.empty());

        // The fixture refuses a state it only reports: the list goes back.
        Pick(state, "LAMP_ERROR");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Lamp State"));
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("The remote device does not support the setting for this "
                                 "Parameter"));
        // The refused pick is undone: the list goes back to the last accepted state, and the
        // fixture keeps 3.
        EXPECT_EQ(state->currentText(), QStringLiteral("LAMP_STANDBY"));
        EXPECT_EQ(Head().lampState, 3);
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

TEST_F(DeviceToolsTest, LampRefreshNamesUnknownValuesAndSendsNothing) {
    RDM_SubDev& sub = Root();
    OpenModal("Device_Lamp", &sub, [&](QWidget& view) {
        auto* state = Find<QComboBox>(view, "Combo_State");
        auto* mode = Find<QComboBox>(view, "Combo_Mode");
        const struct {
            uint8_t state, mode;
            const char *stateText, *modeText;
        } cases[] = {{0x85, 0x05, "Manufacturer ($85)", "Not Listed ($05)"},
                     {0x05, 0x90, "Not Listed ($05)", "Manufacturer ($90)"},
                     {0x02, 0x03, "LAMP_STRIKE", "MODE_AFTER_CAL"}};
        for (const auto& c : cases) {
            Head().lampState = c.state;
            Head().lampOnMode = c.mode;
            Head().lampHours = 77;
            Click(Find<QPushButton>(view, "Button_Refresh"));
            EXPECT_EQ(state->currentText(), QString::fromLatin1(c.stateText));
            EXPECT_EQ(mode->currentText(), QString::fromLatin1(c.modeText));
            EXPECT_EQ(Find<QLineEdit>(view, "Text_Hours")->text(), QStringLiteral("000077"));
            // Filling the fields sent nothing back.
            EXPECT_EQ(Head().lampState, c.state);
            EXPECT_EQ(Head().lampOnMode, c.mode);
        }
        // The entry added for $85 in the first case is still at index 6 after the later refreshes.
        EXPECT_EQ(state->findText(QStringLiteral("Manufacturer ($85)")), 6);
        EXPECT_TRUE(ui.messages.empty());
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

TEST_F(DeviceToolsTest, LampOfAFixtureWithOnlyHours) {
    // Only lamp hours stay. The other three lamp parameters are taken away, so their controls are
    // disabled and the state list selects nothing, index -1.
    Head().pids.erase(0x0402);
    Head().pids.erase(0x0403);
    Head().pids.erase(0x0404);
    RDM_SubDev& sub = Root();
    OpenModal("Device_Lamp", &sub, [&](QWidget& view) {
        EXPECT_FALSE(Find<QComboBox>(view, "Combo_State")->isEnabled());
        EXPECT_FALSE(Find<QComboBox>(view, "Combo_Mode")->isEnabled());
        EXPECT_EQ(Find<QComboBox>(view, "Combo_State")->currentIndex(), -1);
        EXPECT_FALSE(Find<QLineEdit>(view, "Text_Strike")->isEnabled());
        EXPECT_TRUE(Find<QLineEdit>(view, "Text_Hours")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(view, "Text_Hours")->text(), QStringLiteral("001234"));
        test::SaveShot(view, "tools", "Device_Lamp_hours");
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

// ---- display, pan/tilt, reset

TEST_F(DeviceToolsTest, DisplayShowsAndSetsLevelAndInversion) {
    Head().displayLevel = 128;
    RDM_SubDev& sub = Root();
    OpenModal("Device_Display", &sub, [&](QWidget& view) {
        auto* slider = Find<QSlider>(view, "Slider_Intensity");
        // The level is shown as a percentage: 128 × 100 / 255 = 50.2, shown as 50.
        EXPECT_EQ(slider->value(), 50);
        EXPECT_TRUE(Find<QRadioButton>(view, "Option2")->isChecked());
        // Opening sent nothing back.
        EXPECT_EQ(Head().displayLevel, 128);
        test::SaveShot(view, "tools", "Device_Display");

        slider->setFocus();
        const struct {
            Qt::Key key;
            int percent, level;
        } moves[] = {{Qt::Key_End, 100, 255},
                     {Qt::Key_Home, 0, 0},
                     {Qt::Key_PageUp, 10, 25},
                     {Qt::Key_Right, 11, 28}};
        for (const auto& m : moves) {
            QTest::keyClick(slider, m.key);
            EXPECT_EQ(slider->value(), m.percent);
            EXPECT_EQ(Head().displayLevel, m.level) << m.percent;
        }
        // 11 + 4 × 10 − 1 = 50, which sends 127.5 truncated to 127. So 128 and 127 both show as
        // 50.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(slider, Qt::Key_PageUp);
        QTest::keyClick(slider, Qt::Key_Left);
        EXPECT_EQ(slider->value(), 50);
        EXPECT_EQ(Head().displayLevel, 127);

        // Option0 to Option2 set inversion values 0 to 2.
        for (int option : {0, 1, 2}) {
            Click(Find<QRadioButton>(view, QStringLiteral("Option%1").arg(option)));
            EXPECT_EQ(Head().displayInvert, option);
        }
        EXPECT_TRUE(ui.messages.empty());
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

TEST_F(DeviceToolsTest, DisplayWithoutLevelAndAnInversionNoOptionCarries) {
    Head().pids.erase(0x0501);
    // No option stands for 3, so none is checked, though the inversion frame stays enabled.
    Head().displayInvert = 3;
    RDM_SubDev& sub = Root();
    OpenModal("Device_Display", &sub, [&](QWidget& view) {
        EXPECT_FALSE(Find<QSlider>(view, "Slider_Intensity")->isEnabled());
        EXPECT_TRUE(Find<QGroupBox>(view, "Frame_Invert")->isEnabled());
        for (int option : {0, 1, 2})
            EXPECT_FALSE(
                Find<QRadioButton>(view, QStringLiteral("Option%1").arg(option))->isChecked());
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

TEST_F(DeviceToolsTest, PanTiltShowsAndSetsEachOption) {
    Head().panInvert = 1;
    Head().panTiltSwap = 1;
    RDM_SubDev& sub = Root();
    OpenModal("Device_PanTilt", &sub, [&](QWidget& view) {
        auto* pan = Find<QCheckBox>(view, "Check_Option1");
        auto* tilt = Find<QCheckBox>(view, "Check_Option2");
        auto* swap = Find<QCheckBox>(view, "Check_Option3");
        EXPECT_TRUE(pan->isChecked());
        EXPECT_FALSE(tilt->isChecked());
        EXPECT_TRUE(swap->isChecked());
        test::SaveShot(view, "tools", "Device_PanTilt");
        // Each click sends the box's new state. Pan is clicked twice to show both directions.
        Click(tilt);
        EXPECT_EQ(Head().tiltInvert, 1);
        Click(pan);
        EXPECT_EQ(Head().panInvert, 0);
        Click(pan);
        EXPECT_EQ(Head().panInvert, 1);
        Click(swap);
        EXPECT_EQ(Head().panTiltSwap, 0);
        EXPECT_TRUE(ui.messages.empty());
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

TEST_F(DeviceToolsTest, ResetWarmAndColdAndBroadcastToTheManufacturer) {
    RDM_SubDev& sub = Root();
    OpenModal("Device_Reset", &sub, [&](QWidget& view) {
        auto* reset = Find<QPushButton>(view, "Button_Reset");
        EXPECT_EQ(reset->text(), QStringLiteral("Rest Now"));
        EXPECT_EQ(Find<QRadioButton>(view, "Option_Mode1")->text(), QStringLiteral("  Cold Reset"));
        // The reset button stays disabled until a warm or cold mode is chosen.
        EXPECT_FALSE(reset->isEnabled());
        test::SaveShot(view, "tools", "Device_Reset");

        // Warm: the fixture stops identifying, keeps its settings and its power cycles.
        Head().identify = true;
        Head().startAddress = 99;
        const uint32_t cycles = Head().powerCycles;
        Click(Find<QRadioButton>(view, "Option_Mode0"));
        EXPECT_TRUE(reset->isEnabled());
        Click(reset);
        EXPECT_FALSE(Head().identify);
        EXPECT_EQ(Head().startAddress, 99);
        EXPECT_EQ(Head().powerCycles, cycles);

        // Cold: back to its factory settings, one more power cycle.
        Click(Find<QRadioButton>(view, "Option_Mode1"));
        Click(reset);
        EXPECT_EQ(Head().startAddress, 1);
        EXPECT_EQ(Head().powerCycles, cycles + 1);

        // Broadcast to the moving head's maker: the other maker's fixture stays as it is.
        auto* check = Find<QCheckBox>(view, "Check_Broadcast");
        auto* esta = Find<QLabel>(view, "Label_ESTA");
        Click(check);
        // The label shows the manufacturer part of the moving head's UID.
        EXPECT_EQ(esta->text(), QStringLiteral("7FF1"));
        test::SaveShot(view, "tools", "Device_Reset_broadcast");
        Head().startAddress = 40;
        Plain().startAddress = 40;
        Click(reset);
        EXPECT_EQ(Head().startAddress, 1);
        // The plain fixture's UID carries another manufacturer, 7FF3, so the broadcast leaves it
        // alone.
        EXPECT_EQ(Plain().startAddress, 40);
        Click(check);
        // Unchecking broadcast empties the label.
        EXPECT_EQ(esta->text(), QString());
        EXPECT_TRUE(ui.messages.empty());
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

// ---- clock

QDateTime FixtureClock() {
    // Read as the clock view reads it, through the unit.
    const QByteArray d = Client::QEL_RDMGet(1, 0, 0x0603);
    // Any reply that is not seven bytes gives an invalid QDateTime. The year is big-endian,
    // followed by one byte each for month, day, hour, minute and second. For example, 2009 is 0x07
    // 0xD9.
    if (d.size() != 7) return {};
    return QDateTime(QDate((uint8_t(d[0]) << 8) | uint8_t(d[1]), d[2], d[3]),
                     QTime(d[4], d[5], d[6]));
}

TEST_F(DeviceToolsTest, ClockShowsTheFixtureTimeAndCountsItself) {
    RDM_SubDev& sub = Root();
    // FixtureClock reads device 1, so this makes sure it reads the fixture the view talks to.
    ASSERT_EQ(sub.Token(), 1);
    const QDateTime before = FixtureClock();
    OpenModal("Device_Clock", &sub, [&](QWidget& view) {
        auto* pick = Find<QDateTimeEdit>(view, "Pick_Date");
        auto* apply = Find<QPushButton>(view, "Button_Apply");
        auto* pc = Find<QPushButton>(view, "Button_PC_Time");
        auto* tick = view.findChild<QTimer*>("Timer_Tick");
        ASSERT_NE(tick, nullptr);
        EXPECT_TRUE(tick->isActive());
        EXPECT_EQ(tick->interval(), 1000);
        EXPECT_EQ(pick->displayFormat(), QStringLiteral("HH:mm:ss    dd MMM yyyy"));
        // Real time passes between this read and the view's own read, hence the two-second margin.
        EXPECT_LE(std::abs(pick->dateTime().secsTo(before)), 2);
        EXPECT_FALSE(apply->isEnabled());
        const QDateTime opened = pick->dateTime();
        Fire(tick, 5);
        // The view counts its shown time itself, one second per tick, without reading the
        // computer's clock.
        EXPECT_EQ(pick->dateTime(), opened.addSecs(5));

        // A picked time, five seconds on, goes to the fixture.
        const QDateTime picked(QDate(2009, 3, 7), QTime(14, 5, 9));
        pick->setDateTime(picked);
        EXPECT_TRUE(apply->isEnabled());
        // The view keeps counting from the picked time, so Apply sends the picked time plus five
        // seconds. The one-second margin allows for the fixture's clock running on.
        Fire(tick, 5);
        Click(apply);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_LE(std::abs(FixtureClock().secsTo(picked.addSecs(5))), 1);
        test::SaveShot(view, "tools", "Device_Clock");

        // The computer's time.
        Click(pc);
        // Choosing the computer's time disables its own button and enables Apply.
        EXPECT_FALSE(pc->isEnabled());
        EXPECT_TRUE(apply->isEnabled());
        Click(apply);
        EXPECT_LE(std::abs(FixtureClock().secsTo(QDateTime::currentDateTime())), 2);
        EXPECT_TRUE(ui.messages.empty());
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

TEST_F(DeviceToolsTest, ClockBroadcastSetsEveryClockOfTheManufacturer) {
    RDM_SubDev& sub = Root();
    OpenModal("Device_Clock", &sub, [&](QWidget& view) {
        Click(Find<QCheckBox>(view, "Check_Broadcast"));
        EXPECT_EQ(Find<QLabel>(view, "Label_ESTA")->text(), QStringLiteral("7FF1"));
        const QDateTime picked(QDate(2011, 11, 11), QTime(11, 11, 11));
        Find<QDateTimeEdit>(view, "Pick_Date")->setDateTime(picked);
        Click(Find<QPushButton>(view, "Button_Apply"));
        // The broadcast goes to all of the head's manufacturer's fixtures; reading device 1 shows
        // the head got it.
        EXPECT_LE(std::abs(FixtureClock().secsTo(picked)), 1);
        test::SaveShot(view, "tools", "Device_Clock_broadcast");
        Click(Find<QPushButton>(view, "Button_Exit"));
    });
}

}  // namespace
}  // namespace qel
