// Sensors and status messages of the default rig's fixtures, through the real library
// and the simulated unit: the sensors scaled with their unit names, the messages filled.
#include "core/Client.h"
#include "core/ErrTrap.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Status.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/StatusText.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ScriptedUi.h"
#include "tools/RDM_Sensor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qel {
namespace {

using namespace std::chrono_literals;

QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

const QByteArray kMovingHead = B({0x7F, 0xF1, 0x00, 0x00, 0x05, 0x75});
const QByteArray kHazer = B({0x7F, 0xF1, 0x00, 0x00, 0x0A, 0x01});
const QByteArray kRack = B({0x7F, 0xF2, 0x00, 0x00, 0x12, 0x06});
const QString kOhm = QString(QChar(0x03A9));

class SensorStatusSimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui.onWait = [](std::chrono::milliseconds duration) {
            QEventLoop loop;
            QTimer::singleShot(duration, &loop, &QEventLoop::quit);
            loop.exec();
        };
        ASSERT_EQ(Client::API_GetPortCount(), 1);
        Client::USB_OpenPort(1);
        Client::QEL_StartDiscovery();
        QElapsedTimer clock;
        clock.start();
        int32_t state = 0;
        do {
            std::this_thread::sleep_for(20ms);
            state = Client::QEL_DiscoveryState();
        } while ((state >> 8) == 1 && clock.elapsed() < 20000);
        ASSERT_EQ(state >> 8, 0) << "discovery did not finish";
        for (int i = 1; i <= (state & 0xFF); ++i)
            uids.push_back(Client::QEL_GetDeviceUID(i));
    }

    void TearDown() override { Client::USB_Disconnect(); }

    int IndexOf(const QByteArray& uid) const {
        for (size_t i = 0; i < uids.size(); ++i) {
            if (uids[i] == uid) return static_cast<int>(i) + 1;
        }
        ADD_FAILURE() << "not found: " << uid.toHex().toStdString();
        return 1;
    }

    test::ScriptedUi ui;
    test::SimUnitLibrary library{"default"};
    std::vector<QByteArray> uids;
};

struct SensorCase {
    const char* description;
    const char* typeName;
    QString unitName;
    int exponent;
    double rangeMax;
};

TEST_F(SensorStatusSimTest, HazerSensorsAreScaledToTheirUnits) {
    RDM_SubDev root;
    ASSERT_TRUE(root.Initialise(IndexOf(kHazer), 0));
    ASSERT_EQ(root.SENSOR_COUNT(), 5);
    const std::vector<SensorCase> cases = {
        {"Fluid", "SENS_VOULUME", QStringLiteral("m3"), -3, 5.0},
        {"Pump Supply", "SENS_VOLTAGE", QStringLiteral("Volts"), -3, 30.0},
        {"Flow Sense", "SENS_VOLTAGE", QStringLiteral("mV"), -1, 200.0},
        {"Heater Power", "SENS_POWER", QStringLiteral("kW"), 1, 200.0},
        {"Heater Element", "SENS_RESISTANCE", QStringLiteral("m") + kOhm, -2, 320.0},
    };
    for (int i = 1; i <= 5; ++i) {
        const SensorCase& c = cases[i - 1];
        RDM_Sensor* sensor = root.SensorItem(i);
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->Number(), i - 1);
        EXPECT_EQ(sensor->Description(), QString::fromLatin1(c.description));
        EXPECT_EQ(sensor->TypeName(), QString::fromLatin1(c.typeName)) << i;
        EXPECT_EQ(sensor->UnitName(), c.unitName) << i;
        EXPECT_EQ(sensor->Exponent(), c.exponent) << i;
        EXPECT_EQ(sensor->RangeMax(), c.rangeMax) << i;
        EXPECT_LE(sensor->LimitMin(), sensor->LimitMax());
        EXPECT_GE(sensor->ValueNow(), sensor->RangeMin()) << i;
        EXPECT_LE(sensor->ValueNow(), sensor->RangeMax()) << i;
    }
    // The steady readings, exactly.
    EXPECT_EQ(root.SensorItem(4)->ValueNow(), 70.0);
    EXPECT_EQ(root.SensorItem(5)->ValueNow(), 19.8);
    EXPECT_EQ(root.SensorItem(5)->Str(19.8), QStringLiteral("19.8"));
    EXPECT_EQ(root.SensorItem(1)->Str(root.SensorItem(1)->ValueNow()).split('.').value(1).size(),
              3);
    // The heater keeps a recorded value, and the hazer does not offer RECORD_SENSORS.
    EXPECT_TRUE(root.SensorItem(4)->Recorder());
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
    EXPECT_TRUE(load->RecordNow());
    load->Update(true);
    EXPECT_EQ(load->ValueMin(), load->ValueNow());
    EXPECT_EQ(load->ValueMax(), load->ValueNow());
    EXPECT_EQ(load->ValueRec(), load->ValueNow());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SensorStatusSimTest, MovingHeadStatusMessagesAreFilled) {
    RDM_SubDev root;
    ASSERT_TRUE(root.Initialise(IndexOf(kMovingHead), 0));
    RDM_Call* messages = root.ItemPID(0x0030);
    ASSERT_NE(messages, nullptr);
    const QByteArray data = messages->GetValue(Rdm::Value::Byte(2)).toBytes();
    const std::vector<QByteArray> records = SplitStatusRecords(data, "Status Messages");
    std::vector<QString> texts, types;
    for (const QByteArray& record : records) {
        RDM_Status status;
        status.Initialise(record, &root);
        texts.push_back(status.Message());
        types.push_back(status.StatusTxt());
    }
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Sensor Lamp Temp over temp at 121 °C"),
                                           QStringLiteral("Colour Wheel ready"),
                                           QStringLiteral("Fan 2 running slow at 850 rpm"),
                                           QStringLiteral("Motor 1 stalled, code $00E2")}));
    EXPECT_EQ(types,
              (std::vector<QString>{QStringLiteral("3 - Warning"), QStringLiteral("2 - Advisory"),
                                    QStringLiteral("2 - Advisory"), QStringLiteral("4 - Error")}));
    // Building the sub-device told of the one parameter the head cannot describe; the
    // messages themselves showed nothing.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Device Parameter Description"));
}

}  // namespace
}  // namespace qel
