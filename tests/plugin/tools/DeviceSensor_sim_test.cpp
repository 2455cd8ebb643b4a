// The sensor window as a person uses it, against the sensors of a simulated moving head
// through the library's real code: opened by name with the sub-device a discovery found,
// what it shows read against the fixture's own sensors, the refresh timer fired by hand.
//
// The simulator's headers come first: a member of theirs is named like one of Qt's keywords.
#include "device_model.h"
#include "responder_fault.h"
#include "virtual_device.h"

#include "core/AUF_Registry.h"
#include "core/Client.h"
#include "core/ErrTrap.h"
#include "forms/AngularGauge.h"
#include "forms/LinearGauge.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ListPick.h"
#include "support/RealBoxes.h"
#include "support/RealTimeWaits.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"
#include "tools/ToolViews.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qel {
namespace {

using namespace ErrTrap;
using test::Find;
using test::OpenModal;

// One DMX-QEL unit whose line carries the moving head first, which has the sensors, and a fixture
// without sensors second. UIDs are given as manufacturer:device.
const char* const kRig =
    "unit \"DMX-QEL\"\n"
    "fixture moving-head uid=7FF1:00000575\n"
    "fixture minimal uid=7FF3:00000004\n";
// The same UIDs as six bytes, manufacturer ID first and high byte first. This is the form Root
// compares against what discovery returns.
const QByteArray kHeadUid("\x7F\xF1\x00\x00\x05\x75", 6);
const QByteArray kPlainUid("\x7F\xF3\x00\x00\x00\x04", 6);
// The registry key under which the window stores the temperature unit: 0 for Celsius, 1 for
// Fahrenheit, as the unit tests show.
const QString kUnits = QStringLiteral("Device_Sensor_\u00B0Units");
// The head's sensors, in its order.
enum { kLampTemp, kBaseTemp, kLampVoltage, kLampCurrent, kPower };
// E1.20's RECORD_SENSORS and SENSOR_VALUE parameter IDs, removed from the head's supported set to
// make it refuse those requests.
constexpr int32_t kRecordSensors = 0x0202, kSensorValue = 0x0201;

void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Clicks near the left edge at mid-height instead of at the centre, and only on an enabled
    // widget.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// Fires a view's timer as its interval passing would.
void Fire(QTimer* timer) {
    ASSERT_NE(timer, nullptr);
    // Emitting timeout directly runs the window's refresh slot at once. The timer's own state,
    // whether it is active and its interval, is left as it was.
    QMetaObject::invokeMethod(timer, "timeout");
}

// Opens the list and clicks the entry with `text`, as a person does.
void Pick(QComboBox* list, const QString& text) {
    test::PickFromList(list, text);
    // Fails the test when the click did not make the entry current.
    ASSERT_EQ(list->currentText(), text);
}

QString Text(const QWidget& view, const QString& name) {
    const auto* label = Find<QLabel>(view, name);
    // An empty string when no such label exists, so the comparison fails instead of crashing.
    return label ? label->text() : QString();
}

// The panel on show: 1 plain, 2 thermometer, 3 dial; 0 for none. Exactly one at most.
int PanelShown(const QWidget& view) {
    // The three panels are the group boxes FrameSensor1 to FrameSensor3. When two are visible, the
    // expectation fails and the higher number is returned.
    int shown = 0;
    for (int i = 1; i <= 3; ++i) {
        if (!Find<QGroupBox>(view, QStringLiteral("FrameSensor%1").arg(i))->isVisible()) continue;
        EXPECT_EQ(shown, 0) << "two panels at once";
        shown = i;
    }
    return shown;
}

QTimer* UpdateTimer(const QWidget& view) {
    // A missing timer is reported as a failure, but null is still returned to the caller.
    auto* timer = view.findChild<QTimer*>(QStringLiteral("TimerUpdate"));
    EXPECT_NE(timer, nullptr);
    return timer;
}

class DeviceSensorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterToolViews();
        // Waits in the window's code pass in real time with events running, so the library's
        // replies from the simulated unit can arrive.
        ui.onWait = test::RunEventsFor;
        // Readings that hold still, so that what the window shows can be foretold.
        for (auto& sensor : Head().sensors)
            sensor.swing = 0;
        // Every test starts in Celsius, whatever an earlier test stored.
        AUF_Registry::SaveValue(kUnits, 0);
        // sim, a member, has already installed the simulated library by the time SetUp runs.
        Client::USB_OpenPort(1);
    }
    void TearDown() override {
        // The RDM devices are destroyed while the port is still open, before disconnecting.
        devices.clear();
        Client::USB_Disconnect();
    }

    // Discovery runs once per test, on the first call, and found keeps the UIDs in discovery
    // order. Each call builds a fresh RDM_Device for the fixture with `uid` and returns its root
    // sub-device, number 0. Messages shown while the device is built may only be
    // parameter-description notices; they are cleared so that each test begins with no messages.
    RDM_SubDev& Root(const QByteArray& uid = kHeadUid) {
        if (found.empty()) {
            const int32_t state = test::DiscoverLine();
            // The low byte of the discovery state is the count of devices found, 2 with this rig.
            // QEL_GetDeviceUID counts from 1.
            for (int i = 1; i <= (state & 0xFF); ++i)
                found.push_back(Client::QEL_GetDeviceUID(i));
        }
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i] != uid) continue;
            devices.push_back(std::make_unique<RDM_Device>());
            // Initialise takes the same 1-based position in the discovery list.
            devices.back()->Initialise(static_cast<int>(i) + 1);
            // The head's undescribed manufacturer parameter is told while it is built.
            for (const auto& message : ui.messages)
                EXPECT_EQ(message.title, QStringLiteral("Device Parameter Description"));
            ui.messages.clear();
            return *devices.back()->SubDev(0);
        }
        ADD_FAILURE() << "fixture not found";
        // There is no sub-device to return a reference to, so after the failure is recorded the
        // test is ended by the exception.
        throw std::runtime_error("fixture not found");
    }

    // The head is fixture 0 on unit 0, by the rig's order. Its model is the simulator's live
    // state, so a change takes effect at the next request.
    qelsim::DeviceModel& Head() { return sim.Fixture(0)->Model(0); }
    qelsim::VirtualSensor& Sensor(int n) { return Head().sensors[n]; }

    // Declared first, so it is built before the UI and the devices and destroyed after them.
    test::SimUnitLibrary sim{kRig};
    test::ScriptedUi ui;
    std::vector<QByteArray> found;
    std::vector<std::unique_ptr<RDM_Device>> devices;
};

TEST_F(DeviceSensorTest, OpensOnTheFirstSensorWithTheDeviceNamed) {
    RDM_SubDev& sub = Root();
    // The lambda runs while the window is open; the returned value is the window's exit code.
    const int32_t code = OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        EXPECT_EQ(view.windowTitle(), QStringLiteral(" Sensors of Device Root"));
        EXPECT_EQ(Text(view, "LabelModel"), QStringLiteral("Orbit 575 Spot"));
        EXPECT_EQ(Text(view, "LabelDeviceLabel"), QStringLiteral("Stage left spot"));
        auto* list = Find<QComboBox>(view, "ComboSensor");
        QStringList entries;
        for (int i = 0; i < list->count(); ++i) {
            entries << list->itemText(i);
            // Each entry's data is its sensor number counted from 1, while the enum above counts
            // from 0.
            EXPECT_EQ(list->itemData(i).toInt(), i + 1);
        }
        EXPECT_EQ(entries,
                  QStringList({"Lamp Temp", "Base Temp", "Lamp Voltage", "Lamp Current", "Power"}));
        EXPECT_EQ(list->currentText(), QStringLiteral("Lamp Temp"));
        // The lamp temperature is a temperature sensor, so the thermometer panel, number 2, is the
        // one shown.
        EXPECT_EQ(PanelShown(view), 2);
        // Auto refresh is off until asked for.
        QTimer* timer = UpdateTimer(view);
        EXPECT_FALSE(timer->isActive());
        // The interval is already 1000 ms while the timer is stopped.
        EXPECT_EQ(timer->interval(), 1000);
        EXPECT_TRUE(Find<QPushButton>(view, "ButtonUpdate1")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(view, "ButtonUpdate0")->isEnabled());
        EXPECT_EQ(Find<QPushButton>(view, "ButtonUpdate1")->toolTip(),
                  QStringLiteral("Start Auto refresh"));
        EXPECT_EQ(Find<QPushButton>(view, "ButtonReset")->toolTip(),
                  QStringLiteral("Reset Delta Range"));
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
    // Leaving through Exit gives 0.
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ui.messages.empty());
}

// The figures are set before discovery, and the window reads them from the fixture when it opens
// and when an entry is picked.
TEST_F(DeviceSensorTest, EachSensorTypeHasItsPanelWithTheFixturesFigures) {
    Sensor(kLampTemp).base = 85;
    Sensor(kLampTemp).recorded = 70;
    Sensor(kBaseTemp).base = 38;
    Sensor(kLampVoltage).base = 230;
    Sensor(kLampVoltage).recorded = 229;  // kept by the fixture, not offered
    Sensor(kLampCurrent).base = 2500;
    Sensor(kLampCurrent).recorded = 2250;
    Sensor(kPower).base = 575;
    RDM_SubDev& sub = Root();
    struct Shown {
        const char* name;
        // Each case picks one sensor, then checks which panel shows, whether reset and record are
        // enabled, and each named label. A label with null text must be disabled. The temperature
        // labels 3 and 4 are the normal range, 5 and 6 the lowest and highest readings, and 7 the
        // recorded value. With swing 0, lowest and highest equal the base.
        const char* text;  // null: not available (disabled)
    };
    const struct {
        const char* sensor;
        int panel;
        const char* title;
        bool reset, record;
        std::vector<Shown> shown;
        const char* shot;
    } cases[] = {
        {"Lamp Temp",
         2,
         "Sensor: \u00B0C",
         true,
         true,
         {{"TempValue3", "10"},
          {"TempValue4", "120"},
          {"TempValue5", "85"},
          {"TempValue6", "85"},
          {"TempValue7", "70"},
          {"TempNow", "85 \u00B0C"}},
         "Device_Sensor_thermometer"},
        {"Base Temp",
         2,
         "Sensor: \u00B0C",
         true,
         false,
         {{"TempValue3", "0"},
          {"TempValue4", "60"},
          {"TempValue5", "38"},
          {"TempValue7", nullptr},
          {"TempNow", "38 \u00B0C"}},
         nullptr},
        {"Lamp Voltage",
         3,
         "Sensor: Lamp Voltage",
         true,
         false,
         {{"GaugeValue3", "207"},
          {"GaugeValue4", "253"},
          {"GaugeValue5", "230"},
          {"GaugeValue6", "230"},
          {"GaugeValue7", nullptr},
          {"GaugeNow", "230 Volts"}},
         "Device_Sensor_dial"},
        {"Lamp Current",
         3,
         "Sensor: Lamp Current",
         true,
         true,
         {{"GaugeValue3", "2.000"},
          {"GaugeValue4", "3.500"},
          {"GaugeValue7", "2.250"},
          {"GaugeNow", "2.500 Amps"}},
         "Device_Sensor_dial_current"},
        {"Power",
         1,
         "Sensor: Watts",
         false,
         false,
         {{"UndefValue1", "0"},
          {"UndefValue2", "1000"},
          {"UndefValue3", "400"},
          {"UndefValue4", "700"},
          {"UndefValue5", nullptr},
          {"UndefValue6", nullptr},
          {"UndefValue7", nullptr},
          {"UndefValue8", "575"}},
         "Device_Sensor_generic"},
    };
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        auto* list = Find<QComboBox>(view, "ComboSensor");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sensor);
            Pick(list, QString::fromUtf8(c.sensor));
            ASSERT_EQ(PanelShown(view), c.panel);
            EXPECT_EQ(Find<QGroupBox>(view, QStringLiteral("FrameSensor%1").arg(c.panel))->title(),
                      QString::fromUtf8(c.title));
            EXPECT_EQ(Find<QPushButton>(view, "ButtonReset")->isEnabled(), c.reset);
            EXPECT_EQ(Find<QPushButton>(view, "ButtonRecord")->isEnabled(), c.record);
            for (const Shown& s : c.shown) {
                auto* label = Find<QLabel>(view, QString::fromLatin1(s.name));
                EXPECT_EQ(label->isEnabled(), s.text != nullptr) << s.name;
                if (s.text) {
                    EXPECT_EQ(label->text(), QString::fromUtf8(s.text)) << s.name;
                }
            }
            // A screenshot is taken only for the cases that name one.
            if (c.shot) test::SaveShot(view, "tools", QString::fromLatin1(c.shot));
        }

        // The dial of the voltage: its scale from the range, five bands, the needle.
        Pick(list, QStringLiteral("Lamp Voltage"));
        const auto* dial = Find<AngularGauge>(view, "GaugeDial");
        EXPECT_EQ(dial->scale().min(), 0);
        EXPECT_EQ(dial->scale().max(), 320);
        EXPECT_EQ(dial->scale().major(), 40);
        EXPECT_EQ(dial->scale().minor(), 4);
        EXPECT_EQ(dial->caption(0), QStringLiteral("Volts"));
        EXPECT_EQ(dial->caption(1), QStringLiteral("AC RMS Voltage"));
        EXPECT_EQ(dial->needle(0), 230);
        // The bands are, in order: the normal range, below it from 0, above it to 300, an empty 0
        // to 0 band, and 300 to the scale's end at 320.
        const double bands[5][2] = {{207, 253}, {0, 207}, {253, 300}, {0, 0}, {300, 320}};
        ASSERT_EQ(dial->bands().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(dial->bands()[i].from, bands[i][0]) << i;
            EXPECT_EQ(dial->bands()[i].to, bands[i][1]) << i;
            EXPECT_TRUE(dial->bands()[i].visible) << i;
        }
        // The thermometer of the lamp: -40..200 on a scale of steps of 40.
        Pick(list, QStringLiteral("Lamp Temp"));
        const auto* thermometer = Find<LinearGauge>(view, "GaugeTemp");
        EXPECT_EQ(thermometer->scale().min(), -40);
        EXPECT_EQ(thermometer->scale().max(), 200);
        EXPECT_EQ(thermometer->scale().major(), 40);
        EXPECT_EQ(thermometer->scale().minor(), 8);
        EXPECT_EQ(thermometer->value(), 85);
        // 85 lies inside the normal range of 10 to 120, so the value is drawn in black.
        EXPECT_EQ(thermometer->valueColor(), QColor(Qt::black));
        // The whole range of -40 to 200 first, then below normal up to 10, normal from 10 to 120,
        // and above normal up to 200.
        const double strip[4][2] = {{-40, 200}, {-40, 10}, {10, 120}, {120, 200}};
        ASSERT_GE(thermometer->bands().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(thermometer->bands()[i].from, strip[i][0]) << i;
            EXPECT_EQ(thermometer->bands()[i].to, strip[i][1]) << i;
        }
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSensorTest, CelsiusOrFahrenheitIsStoredAndRoundsFirst) {
    // Tenths of a degree: 23.5 and 22.5 round to 24 and 22 before they are converted.
    qelsim::VirtualSensor& lamp = Sensor(kLampTemp);
    // Prefix 1 puts the raw figures in tenths: range -40 to 200 °C, normal 10 to 120 °C, present
    // 23.5, recorded 22.5.
    lamp.prefix = 1;
    lamp.rangeMin = -400;
    lamp.rangeMax = 2000;
    lamp.normalMin = 100;
    lamp.normalMax = 1200;
    lamp.base = 235;
    lamp.recorded = 225;
    RDM_SubDev& sub = Root();
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        auto* frame = Find<QGroupBox>(view, "FrameSensor2");
        auto* celsius = Find<QRadioButton>(view, "TempOption0");
        auto* fahrenheit = Find<QRadioButton>(view, "TempOption1");
        const auto* thermometer = Find<LinearGauge>(view, "GaugeTemp");
        EXPECT_TRUE(celsius->isChecked());
        EXPECT_EQ(Text(view, "TempNow"), QStringLiteral("23.5 \u00B0C"));
        EXPECT_EQ(Text(view, "TempValue7"), QStringLiteral("22.5"));

        Click(fahrenheit);
        // The choice is stored at the click itself, not when the window closes.
        EXPECT_EQ(AUF_Registry::LoadValue(kUnits), QVariant(1));
        EXPECT_TRUE(fahrenheit->isChecked());
        EXPECT_EQ(frame->title(), QStringLiteral("Sensor: \u00B0F"));
        // The figures converted as F = C × 9/5 + 32 after rounding: 24 gives 75.2, 22 gives 71.6,
        // 10 gives 50.0, 120 gives 248.0.
        const struct {
            const char* name;
            const char* text;
        } shown[] = {{"TempNow", "75.2 \u00B0F"},
                     {"TempValue3", "50.0"},
                     {"TempValue4", "248.0"},
                     {"TempValue5", "75.2"},
                     {"TempValue7", "71.6"}};
        for (const auto& s : shown)
            EXPECT_EQ(Text(view, s.name), QString::fromUtf8(s.text)) << s.name;
        // The scale is drawn again over the converted range, -40 to 392.
        EXPECT_EQ(thermometer->scale().min(), -50);
        EXPECT_EQ(thermometer->scale().max(), 400);
        EXPECT_EQ(thermometer->scale().major(), 50);
        EXPECT_EQ(thermometer->value(), 75.2);
        test::SaveShot(view, "tools", "Device_Sensor_fahrenheit");
        Click(Find<QPushButton>(view, "ButtonExit"));
    });

    // The next window opens in the stored unit; going back to Celsius is stored too.
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        auto* celsius = Find<QRadioButton>(view, "TempOption0");
        EXPECT_TRUE(Find<QRadioButton>(view, "TempOption1")->isChecked());
        EXPECT_EQ(Text(view, "TempNow"), QStringLiteral("75.2 \u00B0F"));
        Click(celsius);
        EXPECT_EQ(AUF_Registry::LoadValue(kUnits), QVariant(0));
        EXPECT_EQ(Text(view, "TempNow"), QStringLiteral("23.5 \u00B0C"));
        EXPECT_EQ(Find<LinearGauge>(view, "GaugeTemp")->scale().max(), 200);
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSensorTest, AutoRefreshFollowsTheFixtureEverySecondUntilStopped) {
    Sensor(kLampTemp).base = 85;
    RDM_SubDev& sub = Root();
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        QTimer* timer = UpdateTimer(view);
        auto* start = Find<QPushButton>(view, "ButtonUpdate1");
        auto* stop = Find<QPushButton>(view, "ButtonUpdate0");
        // Starting the refresh swaps which of the two buttons is enabled.
        Click(start);
        EXPECT_TRUE(timer->isActive());
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(stop->isEnabled());

        // The thermometer's colour: over the normal range red, under it blue.
        const auto* thermometer = Find<LinearGauge>(view, "GaugeTemp");
        const struct {
            double base;
            const char* now;
            Qt::GlobalColor colour;
        } readings[] = {{130, "130 \u00B0C", Qt::red},
                        {5, "5 \u00B0C", Qt::blue},
                        {120, "120 \u00B0C", Qt::black},
                        {10, "10 \u00B0C", Qt::black}};
        // Each tick reads the new base. The edges of the normal range, 10 and 120, are still drawn
        // in black.
        for (const auto& r : readings) {
            Sensor(kLampTemp).base = r.base;
            Fire(timer);
            EXPECT_EQ(Text(view, "TempNow"), QString::fromUtf8(r.now));
            EXPECT_EQ(thermometer->value(), r.base);
            EXPECT_EQ(thermometer->valueColor(), QColor(r.colour)) << r.base;
        }
        // The fixture kept the lowest and highest of the readings 85, 130, 5, 120 and 10.
        EXPECT_EQ(Text(view, "TempValue5"), QStringLiteral("5"));
        EXPECT_EQ(Text(view, "TempValue6"), QStringLiteral("130"));
        // Back to 130 before the screenshot, so that it shows the red thermometer.
        Sensor(kLampTemp).base = 130;
        Fire(timer);
        test::SaveShot(view, "tools", "Device_Sensor_thermometer_hot");

        // A power sensor is refreshed in the plain panel.
        Pick(Find<QComboBox>(view, "ComboSensor"), QStringLiteral("Power"));
        Sensor(kPower).base = 640;
        Fire(timer);
        EXPECT_EQ(PanelShown(view), 1);
        EXPECT_EQ(Text(view, "UndefValue8"), QStringLiteral("640"));
        // A reading that did not change leaves the panel as it is.
        auto* present = Find<QLabel>(view, "UndefValue8");
        // Overwriting the label shows whether a tick writes to it: an unchanged reading of 640
        // leaves it alone, and a new reading of 650 replaces it.
        present->setText(QStringLiteral("untouched"));
        Fire(timer);
        EXPECT_EQ(present->text(), QStringLiteral("untouched"));
        Sensor(kPower).base = 650;
        Fire(timer);
        EXPECT_EQ(present->text(), QStringLiteral("650"));

        Click(stop);
        EXPECT_FALSE(timer->isActive());
        EXPECT_TRUE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        // Started again, so that closing is checked against a running timer.
        Click(start);
        // Closing stops the refresh.
        QPointer<QTimer> alive(timer);
        Click(Find<QPushButton>(view, "ButtonExit"));
        // The timer may be deleted along with the window; either way it must not still be running.
        EXPECT_TRUE(!alive || !alive->isActive());
    });
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSensorTest, ResetAtOnceOrAtTheNextTickAndOnlyOnce) {
    qelsim::VirtualSensor& lamp = Sensor(kLampTemp);
    lamp.base = 85;
    RDM_SubDev& sub = Root();
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        auto* reset = Find<QPushButton>(view, "ButtonReset");
        QTimer* timer = UpdateTimer(view);

        // Auto refresh off: the fixture resets at the click.
        lamp.base = 95;
        Click(reset);
        EXPECT_EQ(lamp.lowest, 95);
        EXPECT_EQ(lamp.highest, 95);
        EXPECT_EQ(Text(view, "TempValue5"), QStringLiteral("95"));
        EXPECT_EQ(Text(view, "TempValue6"), QStringLiteral("95"));

        // Auto refresh on: nothing is sent at the click, the next tick resets.
        Click(Find<QPushButton>(view, "ButtonUpdate1"));
        lamp.base = 100;
        Click(reset);
        // Still 95: the click only marked the reset for the next tick, which resets at the new
        // base of 100.
        EXPECT_EQ(lamp.highest, 95);
        Fire(timer);
        EXPECT_EQ(lamp.lowest, 100);
        EXPECT_EQ(lamp.highest, 100);
        EXPECT_EQ(Text(view, "TempValue5"), QStringLiteral("100"));
        // ...and only that tick: the next one reads.
        lamp.base = 110;
        Fire(timer);
        // The next tick only reads: lowest stays 100 and highest becomes 110.
        EXPECT_EQ(lamp.lowest, 100);
        EXPECT_EQ(lamp.highest, 110);
        EXPECT_EQ(Text(view, "TempValue5"), QStringLiteral("100"));
        EXPECT_EQ(Text(view, "TempValue6"), QStringLiteral("110"));
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSensorTest, RecordAsksTheFixtureToKeepThePresentValue) {
    qelsim::VirtualSensor& lamp = Sensor(kLampTemp);
    lamp.base = 85;
    lamp.recorded = 0;
    RDM_SubDev& sub = Root();
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        auto* record = Find<QPushButton>(view, "ButtonRecord");
        EXPECT_EQ(record->toolTip(), QStringLiteral("Start recording"));
        Click(record);
        // Recording makes the fixture keep its present reading, 85, which the next refreshed
        // reading shows as the recorded value.
        EXPECT_EQ(lamp.recorded, 85);
        Click(Find<QPushButton>(view, "ButtonUpdate1"));
        Fire(UpdateTimer(view));
        EXPECT_EQ(Text(view, "TempValue7"), QStringLiteral("85"));
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSensorTest, RecordOnAFixtureWithoutRecordingIsToldAndTheWindowStays) {
    // Without RECORD_SENSORS in its supported set, the head refuses the record request.
    Head().pids.erase(kRecordSensors);
    RDM_SubDev& sub = Root();
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        Click(Find<QPushButton>(view, "ButtonRecord"));
        test::ExpectShownOnce(ui, "Device_Sensor.ButtonRecord_Click");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Sub device not able to handle command"));
        EXPECT_TRUE(view.isVisible());
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
}

TEST_F(DeviceSensorTest, AFixtureWithoutSensorsShowsAnEmptyListAndNoPanel) {
    RDM_SubDev& sub = Root(kPlainUid);
    // The minimal fixture reports no sensors.
    ASSERT_EQ(sub.SENSOR_COUNT(), 0);
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        EXPECT_EQ(Find<QComboBox>(view, "ComboSensor")->count(), 0);
        EXPECT_EQ(PanelShown(view), 0);
        EXPECT_FALSE(Find<QPushButton>(view, "ButtonReset")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(view, "ButtonRecord")->isEnabled());
        // A refresh tick with no sensor to read shows nothing and raises no message.
        Click(Find<QPushButton>(view, "ButtonUpdate1"));
        Fire(UpdateTimer(view));
        test::SaveShot(view, "tools", "Device_Sensor_none");
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSensorTest, AReadingTheFixtureDoesNotKnowIsToldAndTheRefreshGoesOn) {
    RDM_SubDev& sub = Root();
    OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        // extract keeps the PID's entry, so that it can be put back as it was.
        auto known = Head().pids.extract(kSensorValue);
        Click(Find<QPushButton>(view, "ButtonUpdate1"));
        Fire(UpdateTimer(view));
        // Told once, by the request that the fixture refused.
        test::ExpectShownOnce(ui, "SENSOR_VALUE ($0201)");
        EXPECT_TRUE(view.isVisible());
        // The refusal neither closes the window nor stops the refresh.
        EXPECT_TRUE(UpdateTimer(view)->isActive());
        // Once the fixture knows it again, the next tick reads it.
        Head().pids.insert(std::move(known));
        Sensor(kLampTemp).base = 99;
        Fire(UpdateTimer(view));
        EXPECT_EQ(Text(view, "TempNow"), QStringLiteral("99 \u00B0C"));
        EXPECT_EQ(ui.messages.size(), 1u);
        Click(Find<QPushButton>(view, "ButtonExit"));
    });
}

TEST_F(DeviceSensorTest, AFixtureThatStopsAnsweringIsAskedAboutAndCancelClosesTheWindow) {
    RDM_SubDev& sub = Root();
    const int32_t code = OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        Click(Find<QPushButton>(view, "ButtonUpdate1"));
        // The fault is set after the window has opened, so the first failing request is the
        // refresh tick's.
        sim.Fixture(0)->SetFault(qelsim::Fault::kNoResponse, true);
        // Retry is asked again and fails; Cancel then closes the window, which gives the exit code
        // checked below.
        ui.answers = {MsgAnswer::Retry, MsgAnswer::Cancel};
        Fire(UpdateTimer(view));
    });
    EXPECT_EQ(code, ErrSYS_Device);
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const auto& m : ui.messages) {
        EXPECT_EQ(m.title, QStringLiteral("Device Sensor Update"));
        EXPECT_EQ(m.buttons, MsgButtons::RetryCancel);
    }
}

TEST_F(DeviceSensorTest, AFixtureSilentWhileTheWindowOpensIsAskedAboutAndTheWindowGivesUp) {
    // Silent at its first request: the model's name, or (without one) a sensor's definition.
    const struct {
        bool named;
        const char* title;
        int32_t code;
    } cases[] = {{true, "Remote Device Sensor", ErrSYS_Device},
                 {false, "Remote Equipment Sensor", ErrSYS_SubDev}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (!c.named) {
            // E1.20's DEVICE_MODEL_DESCRIPTION and DEVICE_LABEL removed from the head's supported
            // set.
            Head().pids.erase(0x0080);
            Head().pids.erase(0x0082);
        }
        // The device is built before the fault is set; discovery is not run again, since found is
        // kept.
        RDM_SubDev& sub = Root();
        sim.Fixture(0)->SetFault(qelsim::Fault::kNoResponse, true);
        ui.answers = {MsgAnswer::Retry, MsgAnswer::Cancel};
        bool opened = false;
        // The window gives up before it shows, so the lambda never runs.
        const int32_t code = OpenModal("Device_Sensor", &sub, [&](QWidget&) { opened = true; });
        // The fault is cleared here, so that the next case's Root can build its device.
        sim.Fixture(0)->SetFault(qelsim::Fault::kNoResponse, false);
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(opened);
        ASSERT_EQ(ui.messages.size(), 2u);
        for (const auto& m : ui.messages) {
            EXPECT_EQ(m.title, QString::fromLatin1(c.title));
            EXPECT_EQ(m.buttons, MsgButtons::RetryCancel);
        }
        // Cleared so that the next case counts only its own two questions.
        ui.messages.clear();
    }
}

// The same with the real boxes, whose own event loop lets the refresh timer tick on
// under the question.
TEST_F(DeviceSensorTest, TheQuestionInARealBoxHoldsTheRefreshUntilAnswered) {
    RDM_SubDev& sub = Root();
    // Replaces the scripted UI services with the real Qt boxes while it lives. Each box is
    // recorded with its title and its owner window's name.
    test::RealBoxes boxes;
    QPointer<QTimer> timer;
    const int32_t code = OpenModal("Device_Sensor", &sub, [&](QWidget& view) {
        timer = UpdateTimer(view);
        Click(Find<QPushButton>(view, "ButtonUpdate1"));
        // Time runs fast here, so that ticks fall while a question is open; they must
        // not ask again on top of it.
        timer->setInterval(5);
        sim.Fixture(0)->SetFault(qelsim::Fault::kNoResponse, true);
        boxes.answers = {QMessageBox::Retry, QMessageBox::Cancel};
    });
    EXPECT_EQ(code, ErrSYS_Device);
    ASSERT_EQ(boxes.seen.size(), 2u);
    for (const auto& box : boxes.seen) {
        EXPECT_EQ(box.title, QStringLiteral("Device Sensor Update"));
        EXPECT_EQ(box.owner, QStringLiteral("Device_Sensor"));
    }
    // The timer was deleted with the window or stopped; either way it is not left running.
    EXPECT_TRUE(!timer || !timer->isActive());
}

}  // namespace
}  // namespace qel
