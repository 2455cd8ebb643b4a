// Sensors and status messages of the default rig's fixtures, through the real library
// and the simulated unit: the sensors scaled with their unit names, the messages filled.
#include "core/Client.h"
#include "core/ErrTrap.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Status.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/StatusText.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/RealTimeWaits.h"
#include "support/ScriptedUi.h"
#include "tools/RDM_Sensor.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Builds a byte array from integer codes, each kept to its low eight bits.
QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// UIDs of the default rig's fixtures as discovery reports them. IndexOf turns each into the
// 1-based device index that the library calls take.
const QByteArray kMovingHead = B({0x7F, 0xF1, 0x00, 0x00, 0x05, 0x75});
const QByteArray kHazer = B({0x7F, 0xF1, 0x00, 0x00, 0x0A, 0x01});
const QByteArray kRack = B({0x7F, 0xF2, 0x00, 0x00, 0x12, 0x06});
// Capital omega, the suffix of the hazer heater element's resistance unit.
const QString kOhm = QString(QChar(0x03A9));

// Opens the single simulated port, runs discovery and stores every UID found in discovery order.
// Each test then builds sub-devices of those devices by index and watches the scripted UI for
// message boxes.
class SensorStatusSimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The wait hook is set before the port opens, so waits during discovery already go through
        // test::RunEventsFor.
        ui.onWait = test::RunEventsFor;
        ASSERT_EQ(Client::API_GetPortCount(), 1);
        Client::USB_OpenPort(1);
        // DiscoverLine packs its outcome into one integer. Anything above the low byte means
        // discovery did not finish, and the low byte is the device count, used below to fetch UIDs
        // 1 to count.
        const int32_t state = test::DiscoverLine();
        ASSERT_EQ(state >> 8, 0) << "discovery did not finish";
        for (int i = 1; i <= (state & 0xFF); ++i)
            uids.push_back(Client::QEL_GetDeviceUID(i));
    }

    // Each SetUp opens the port anew, so each TearDown disconnects.
    void TearDown() override { Client::USB_Disconnect(); }

    // Returns the 1-based device index of uid, matching the numbering QEL_GetDeviceUID used in
    // SetUp. An unknown UID records a failure and falls back to index 1, so the test still runs to
    // its end.
    int IndexOf(const QByteArray& uid) const {
        for (size_t i = 0; i < uids.size(); ++i) {
            if (uids[i] == uid) return static_cast<int>(i) + 1;
        }
        ADD_FAILURE() << "not found: " << uid.toHex().toStdString();
        return 1;
    }

    // Collects the message boxes shown. Tests clear its messages list and then expect nothing new
    // to appear.
    test::ScriptedUi ui;
    test::SimUnitLibrary library{"default"};
    // UIDs in discovery order; position plus one is the device index.
    std::vector<QByteArray> uids;
};

// One sensor as its fixture defines it; the figures are the definition's raw figures
// scaled by the exponent its prefix and unit give.
struct SensorCase {
    const char* description;
    const char* typeName;
    QString unitName;
    const char* unitDesc;
    int exponent;
    double rangeMin, rangeMax;
    // The definition's normal range after scaling. Unlike the range ends, it is compared within a
    // few ulps.
    double limitMin, limitMax;
    bool recorder, hasDelta;
};

// Every sensor that one sub-device should report, in sensor order; a subDevice of 0 is the root.
struct FixtureSensors {
    const char* name;
    QByteArray uid;
    int subDevice;
    std::vector<SensorCase> sensors;
};

TEST_F(SensorStatusSimTest, SensorsOfEveryFixtureAreScaledToTheirUnits) {
    const QString deg = QStringLiteral("°");
    const FixtureSensors fixtures[] = {
        {"moving head",
         kMovingHead,
         0,
         {
             {"Lamp Temp", "SENS_TEMPERATURE", deg, "Temperature", 0, -40, 200, 10, 120, true,
              true},
             {"Base Temp", "SENS_TEMPERATURE", deg, "Temperature", 0, -20, 100, 0, 60, false, true},
             {"Lamp Voltage", "SENS_VOLTAGE", QStringLiteral("Volts"), "AC RMS Voltage", 0, 0, 300,
              207, 253, false, true},
             {"Lamp Current", "SENS_CURRENT", QStringLiteral("Amps"), "RMS Current", -3, 0, 10, 2,
              3.5, true, true},
             {"Power", "SENS_POWER", QStringLiteral("Watts"), "Power", 0, 0, 1000, 400, 700, false,
              false},
         }},
        {"dimmer rack",
         kRack,
         0,
         {
             {"Phase L1", "SENS_VOLTAGE", QStringLiteral("Volts"), "AC RMS Voltage", 0, 0, 300, 207,
              253, false, true},
             {"Phase L2", "SENS_VOLTAGE", QStringLiteral("Volts"), "AC RMS Voltage", 0, 0, 300, 207,
              253, false, true},
             {"Phase L3", "SENS_VOLTAGE", QStringLiteral("Volts"), "AC RMS Voltage", 0, 0, 300, 207,
              253, false, true},
             {"Rack Temp", "SENS_TEMPERATURE", deg, "Temperature", 0, -20, 100, 0, 55, false, true},
         }},
        {"dimmer 2",
         kRack,
         2,
         {
             {"Load current", "SENS_CURRENT", QStringLiteral("Amps"), "RMS Current", -1, 0, 10, 0,
              8, true, true},
         }},
        {"hazer",
         kHazer,
         0,
         {
             {"Fluid", "SENS_VOULUME", QStringLiteral("m3"), "Volume", -3, 0, 5.0, 0.5, 5, false,
              false},
             {"Pump Supply", "SENS_VOLTAGE", QStringLiteral("Volts"), "DC Voltage", -3, 0, 30.0, 22,
              26, false, true},
             {"Flow Sense", "SENS_VOLTAGE", QStringLiteral("mV"), "DC Voltage", -1, 0, 200.0, 10,
              150, false, true},
             {"Heater Power", "SENS_POWER", QStringLiteral("kW"), "Power", 1, 0, 200.0, 0, 150,
              true, false},
             {"Heater Element", "SENS_RESISTANCE", QStringLiteral("m") + kOhm, "Resistance", -2, 0,
              320.0, 15, 25, false, false},
         }},
    };
    for (const FixtureSensors& f : fixtures) {
        SCOPED_TRACE(f.name);
        RDM_SubDev sub;
        // The device index and the sub-device number together choose what to build. The ASSERT
        // ends the test at the first fixture that fails to build.
        ASSERT_TRUE(sub.Initialise(IndexOf(f.uid), f.subDevice));
        // What building the sub-device shows is another test's; the sensors show nothing.
        ui.messages.clear();
        // The counts must match before the 1-based SensorItem numbers are used to index the table.
        ASSERT_EQ(sub.SENSOR_COUNT(), static_cast<int>(f.sensors.size()));
        for (int i = 1; i <= sub.SENSOR_COUNT(); ++i) {
            const SensorCase& c = f.sensors[i - 1];
            SCOPED_TRACE(c.description);
            RDM_Sensor* sensor = sub.SensorItem(i);
            ASSERT_NE(sensor, nullptr);
            // SensorItem counts from 1, while a sensor's own number starts at 0.
            EXPECT_EQ(sensor->Number(), i - 1);
            EXPECT_EQ(sensor->Description(), QString::fromLatin1(c.description));
            EXPECT_EQ(sensor->TypeName(), QString::fromLatin1(c.typeName));
            EXPECT_EQ(sensor->UnitName(), c.unitName);
            EXPECT_EQ(sensor->UnitDesc(), QString::fromLatin1(c.unitDesc));
            EXPECT_EQ(sensor->Exponent(), c.exponent);
            EXPECT_EQ(sensor->RangeMin(), c.rangeMin);
            EXPECT_EQ(sensor->RangeMax(), c.rangeMax);
            EXPECT_DOUBLE_EQ(sensor->LimitMin(), c.limitMin);
            EXPECT_DOUBLE_EQ(sensor->LimitMax(), c.limitMax);
            EXPECT_EQ(sensor->Recorder(), c.recorder);
            EXPECT_EQ(sensor->HasDelta(), c.hasDelta);
            // The table does not fix the present reading; the reading need only lie within the
            // definition's range.
            EXPECT_GE(sensor->ValueNow(), sensor->RangeMin());
            EXPECT_LE(sensor->ValueNow(), sensor->RangeMax());
        }
        // Reading every sensor must show no message box.
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(SensorStatusSimTest, HazerSteadyReadingsAndRecorder) {
    RDM_SubDev root;
    ASSERT_TRUE(root.Initialise(IndexOf(kHazer), 0));
    ASSERT_EQ(root.SENSOR_COUNT(), 5);
    // The steady readings, exactly.
    EXPECT_EQ(root.SensorItem(4)->ValueNow(), 70.0);
    // Str prints 19.8 without padding, while the fluid sensor's text below carries exactly three
    // decimals.
    EXPECT_EQ(root.SensorItem(5)->ValueNow(), 19.8);
    EXPECT_EQ(root.SensorItem(5)->Str(19.8), QStringLiteral("19.8"));
    // Counting the characters after the decimal point checks that sensor 1 prints three decimals,
    // whatever its present value is.
    EXPECT_EQ(root.SensorItem(1)->Str(root.SensorItem(1)->ValueNow()).split('.').value(1).size(),
              3);
    // The heater keeps a recorded value, and the hazer does not offer RECORD_SENSORS.
    EXPECT_TRUE(root.SensorItem(4)->Recorder());
    // RecordNow reports false here even though the sensor keeps a recorded value.
    EXPECT_FALSE(root.SensorItem(4)->RecordNow());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SensorStatusSimTest, DimmerSensorsRecordAndReset) {
    RDM_SubDev dimmer;
    ASSERT_TRUE(dimmer.Initialise(IndexOf(kRack), 2));
    ASSERT_EQ(dimmer.SENSOR_COUNT(), 1);
    RDM_Sensor* load = dimmer.SensorItem(1);
    EXPECT_EQ(load->UnitName(), QStringLiteral("Amps"));
    EXPECT_EQ(load->UnitDesc(), QStringLiteral("RMS Current"));
    EXPECT_EQ(load->RangeMax(), 10.0);
    // Unlike the hazer, the rack takes the record request for this sensor.
    EXPECT_TRUE(load->RecordNow());
    load->Update(true);
    // After recording and an update, lowest, highest and recorded all equal the present value.
    EXPECT_EQ(load->ValueMin(), load->ValueNow());
    EXPECT_EQ(load->ValueMax(), load->ValueNow());
    EXPECT_EQ(load->ValueRec(), load->ValueNow());
    EXPECT_TRUE(ui.messages.empty());
}

// One status message as shown: the sub-device that raised it, its type and its text.
struct ShownStatus {
    int subDevice;
    QString type;
    QString text;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of shown messages.
    bool operator==(const ShownStatus&) const = default;
};

// Lets gtest print a mismatched message as sub-device, type and quoted text; gtest finds it by
// argument-dependent lookup in this namespace.
void PrintTo(const ShownStatus& s, std::ostream* os) {
    *os << s.subDevice << " " << s.type.toStdString() << " \"" << s.text.toStdString() << '"';
}

// Expected outcome for one device: its messages in order, and the titles of any boxes shown while
// its root was built.
struct FixtureStatus {
    const char* name;
    QByteArray uid;
    std::vector<ShownStatus> messages;
    std::vector<QString> titlesWhileBuilding;  // of the boxes building the root showed
};

TEST_F(SensorStatusSimTest, StatusMessagesOfEveryFixtureAreFilled) {
    // Type texts as StatusTxt spells them, each with its numeric code first.
    const QString advisory = QStringLiteral("2 - Advisory");
    const QString warning = QStringLiteral("3 - Warning");
    const QString error = QStringLiteral("4 - Error");
    // The hazer repeats its low fluid report more often than one answer holds.
    const std::vector<ShownStatus> lowFluid(28,
                                            {0, advisory, QStringLiteral("Intensity low fluid")});
    const FixtureStatus fixtures[] = {
        // The head cannot describe one of its parameters.
        {"moving head",
         kMovingHead,
         {{0, warning, QStringLiteral("Sensor Lamp Temp over temp at 121 °C")},
          {0, advisory, QStringLiteral("Colour Wheel ready")},
          {0, advisory, QStringLiteral("Fan 2 running slow at 850 rpm")},
          {0, error, QStringLiteral("Motor 1 stalled, code $00E2")}},
         {QStringLiteral("Device Parameter Description")}},
        {"dimmer rack",
         kRack,
         {{0, warning, QStringLiteral("Phase 2 over voltage at 254V.")},
          {3, error, QStringLiteral("No Dimmer")},
          {5, warning, QStringLiteral("Tripped Breaker")}},
         {}},
        {"hazer", kHazer, lowFluid, {}},
    };
    for (const FixtureStatus& f : fixtures) {
        SCOPED_TRACE(f.name);
        ui.messages.clear();
        RDM_SubDev root;
        ASSERT_TRUE(root.Initialise(IndexOf(f.uid), 0));
        // Only titles are compared, in the order the boxes appeared.
        std::vector<QString> titles;
        for (const auto& m : ui.messages)
            titles.push_back(m.title);
        EXPECT_EQ(titles, f.titlesWhileBuilding);
        // Cleared so that the final check covers only fetching and filling the messages.
        ui.messages.clear();
        // The call for PID 0x0030, whose bytes are split below as status message records.
        RDM_Call* messages = root.ItemPID(0x0030);
        ASSERT_NE(messages, nullptr);
        // Fetched with a single argument byte of 2. The expected lists hold only advisory, warning
        // and error messages.
        const QByteArray data = messages->GetValue(Rdm::Value::Byte(2)).toBytes();
        std::vector<ShownStatus> shown;
        // Each record is filled with the root passed alongside it. SubRef, StatusTxt and Message
        // then give the sub-device, the type text and the finished message, such as 'Sensor Lamp
        // Temp over temp at 121 °C'.
        for (const QByteArray& record : SplitStatusRecords(data, "Status Messages")) {
            RDM_Status status;
            status.Initialise(record, &root);
            shown.push_back({status.SubRef(), status.StatusTxt(), status.Message()});
        }
        // The vectors compare element by element, so both order and count matter, down to all 28
        // identical hazer reports.
        EXPECT_EQ(shown, f.messages);
        // Filling the messages showed nothing.
        EXPECT_TRUE(ui.messages.empty());
    }
}

}  // namespace
}  // namespace qel
