// The sensor model and the status messages on a scripted line: the odd answers a fixture
// can give, and what the handlers ask and show.
#include "tools/RDM_Sensor.h"
#include "core/ErrTrap.h"
#include "rdm/RDM_Status.h"
#include "rdm/RDM_SubDev.h"
#include "support/Raised.h"
#include "support/ScriptedLibrary.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qel {
namespace {

using namespace ErrTrap;
using test::Exchange;
using test::Raised;

// Each int is cut to its low byte.
QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// Big-endian, high byte first. For example, 30000 gives 0x75 0x30.
QByteArray Be16(int v) {
    return B({(v >> 8) & 0xFF, v & 0xFF});
}

// The command bytes that AskedOf reads from the first byte of each request.
constexpr int kGet = 0x38, kSet = 0x39;
// The unit's status for a remote device that did not answer.
constexpr int32_t kNoResponse = ErrRDM_Response_Missing - kDeviceStatusBase;

// What one request asked: command, PID and parameter data.
struct Asked {
    int command;
    int pid;
    QByteArray data;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of requests.
    bool operator==(const Asked&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Asked& a) {
    // Printed in hex, so a failing comparison shows command, PID and data as they were sent.
    return os << std::hex << a.command << "/" << a.pid << "/" << a.data.toHex(' ').toStdString();
}

// Expects at least six bytes. The PID is big-endian in bytes 4 and 5, the parameter data runs from
// byte 6 on, and bytes 1 to 3 are not compared.
Asked AskedOf(const QByteArray& request) {
    return {static_cast<uint8_t>(request[0]),
            static_cast<uint8_t>(request[4]) * 256 + static_cast<uint8_t>(request[5]),
            request.mid(6)};
}

QByteArray Definition(int number, int type, int unit, int prefix, int lo, int hi,
                      const QByteArray& name, int support = 3) {
    // Sensor number, type, unit and prefix come first. The range is then written twice as the same
    // lo/hi pair, followed by the support byte and the name.
    return B({number, type, unit, prefix}) + Be16(lo) + Be16(hi) + Be16(lo) + Be16(hi) +
           B({support}) + name;
}

QByteArray Value(int number, int present, int lowest = 0, int highest = 0, int recorded = 0) {
    // The sensor number, then four 16-bit readings in order: present, lowest, highest and
    // recorded.
    return B({number}) + Be16(present) + Be16(lowest) + Be16(highest) + Be16(recorded);
}

class ScriptedSensorTest : public ::testing::Test {
  protected:
    // A root sub-device listing `pids` whose DEVICE_INFO counts `sensors` sensors.
    std::unique_ptr<RDM_SubDev> SubDev(const std::vector<int>& pids, int sensors) {
        QByteArray list;
        for (int pid : pids)
            list += Be16(pid);
        // Only the last byte varies: the number of sensors DEVICE_INFO reports.
        QByteArray info = B({1, 0, 0, 4, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0xFF, 0xFF, 0, 0, sensors});
        // Each exchange is a status and a reply, consumed in order. These two answer the parameter
        // list and DEVICE_INFO that Initialise asks for.
        library.exchanges = {{0, list}, {0, info}};
        auto subDev = std::make_unique<RDM_SubDev>();
        EXPECT_TRUE(subDev->Initialise(1, 0));
        // Cleared so each test sees only the requests it causes itself.
        library.requests.clear();
        return subDev;
    }

    std::vector<Asked> Requests() const {
        std::vector<Asked> out;
        for (const QByteArray& r : library.requests)
            out.push_back(AskedOf(r));
        return out;
    }

    test::ScriptedUi ui;
    test::ScriptedLibrary library;
};

TEST_F(ScriptedSensorTest, InitialiseReadsTheDefinitionThenAValue) {
    auto subDev = SubDev({0x0200, 0x0201}, 3);
    library.exchanges = {{0, Definition(2, 0x01, 2, 3, 0, 30000, "Supply\0")},
                         {0, Value(2, 12345, 0xFFFF)}};
    RDM_Sensor sensor;
    // The index is 1-based and the sensor number is the index minus one, so index 3 asks for
    // sensor 2.
    ASSERT_TRUE(sensor.Initialise(subDev.get(), 3));
    EXPECT_EQ(Requests(), (std::vector<Asked>{{kGet, 0x0200, B({2})}, {kGet, 0x0201, B({2})}}));
    EXPECT_EQ(sensor.Number(), 2);
    EXPECT_EQ(sensor.Description(), QStringLiteral("Supply"));
    EXPECT_EQ(sensor.TypeName(), QStringLiteral("SENS_VOLTAGE"));
    EXPECT_EQ(sensor.UnitName(), QStringLiteral("Volts"));
    EXPECT_EQ(sensor.UnitDesc(), QStringLiteral("DC Voltage"));
    // A prefix of 3 scales by a thousandth: 12345 → 12.345. The lowest reading 0xFFFF is taken as
    // signed −1, giving −0.001.
    EXPECT_EQ(sensor.ValueNow(), 12.345);
    EXPECT_EQ(sensor.ValueMin(), -0.001);
    EXPECT_EQ(sensor.RangeMax(), 30.0);
    EXPECT_EQ(sensor.Str(sensor.ValueNow()), QStringLiteral("12.345"));
    // A support byte of 3 gives both a recorded value and a lowest/highest pair.
    EXPECT_TRUE(sensor.Recorder());
    EXPECT_TRUE(sensor.HasDelta());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ScriptedSensorTest, UpdateTellsWhetherTheReadingChanged) {
    auto subDev = SubDev({0x0200, 0x0201}, 1);
    library.exchanges = {{0, Definition(0, 0, 1, 0, -40, 200, "T")}, {0, Value(0, 20)}};
    RDM_Sensor sensor;
    ASSERT_TRUE(sensor.Initialise(subDev.get(), 1));
    library.requests.clear();
    library.exchanges = {{0, Value(0, 21)}, {0, Value(0, 21)}, {0, Value(0, 21, 21, 21, 21)}};
    // A reading of 21 after 20 counts as a change; the same 21 again does not. Update(true) sends
    // a set to record first, and its reply fills the recorded value.
    EXPECT_TRUE(sensor.Update(false));
    EXPECT_FALSE(sensor.Update(false));
    EXPECT_TRUE(sensor.Update(true));
    EXPECT_EQ(sensor.ValueRec(), 21.0);
    EXPECT_EQ(Requests(),
              (std::vector<Asked>{
                  {kGet, 0x0201, B({0})}, {kGet, 0x0201, B({0})}, {kSet, 0x0201, B({0})}}));
}

TEST_F(ScriptedSensorTest, RecordNowOnlyWhereTheSubDeviceOffersIt) {
    for (bool offered : {false, true}) {
        std::vector<int> pids = {0x0200, 0x0201};
        if (offered) pids.push_back(0x0202);
        auto subDev = SubDev(pids, 1);
        library.exchanges = {{0, Definition(0, 0, 1, 0, 0, 100, "T")}, {0, Value(0, 5)}};
        RDM_Sensor sensor;
        ASSERT_TRUE(sensor.Initialise(subDev.get(), 1));
        library.requests.clear();
        // With the record parameter listed, one empty reply answers the set. Without it, nothing
        // is sent and RecordNow returns false.
        if (offered) library.exchanges = {{0, {}}};
        EXPECT_EQ(sensor.RecordNow(), offered);
        const std::vector<Asked> expected =
            offered ? std::vector<Asked>{{kSet, 0x0202, B({0})}} : std::vector<Asked>{};
        EXPECT_EQ(Requests(), expected);
    }
}

TEST_F(ScriptedSensorTest, ShortAnswersAreFormatErrors) {
    auto subDev = SubDev({0x0200, 0x0201}, 1);
    // A definition cut short: shown under the sensor's location and passed on.
    library.exchanges = {{0, B({0, 0, 1, 0, 0, 0, 0, 100, 0, 0, 0, 100})}};
    RDM_Sensor cut;
    std::optional<PluginError> caught;
    EXPECT_EQ(Raised([&] { cut.Initialise(subDev.get(), 1); }, &caught), ErrRDM_Response_Format);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message is titled with the class and method where the error arose.
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("RDM_Sensor.Initialise"));
    // A value cut short: passed on without a message, the reading held stays.
    library.exchanges = {{0, Definition(0, 0, 1, 0, 0, 100, "T")}, {0, Value(0, 42)}};
    RDM_Sensor sensor;
    ASSERT_TRUE(sensor.Initialise(subDev.get(), 1));
    // Eight of the nine bytes of a value reply: still a format error, but with no message this
    // time, and the reading held stays 42.
    library.exchanges = {{0, Value(0, 43).left(8)}};
    EXPECT_EQ(Raised([&] { sensor.Update(false); }), ErrRDM_Response_Format);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(sensor.ValueNow(), 42.0);
}

TEST_F(ScriptedSensorTest, NoAnswerAsksRetryOrCancel) {
    auto subDev = SubDev({0x0200, 0x0201}, 1);
    // Retry sends the failed request again.
    ui.answers = {MsgAnswer::Retry};
    library.exchanges = {
        {0, Definition(0, 0, 1, 0, 0, 100, "T")}, {kNoResponse, {}}, {0, Value(0, 7)}};
    RDM_Sensor sensor;
    EXPECT_TRUE(sensor.Initialise(subDev.get(), 1));
    EXPECT_EQ(sensor.ValueNow(), 7.0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Remote Equipment Sensor"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(Requests().size(), 3u);
    // The request sent on Retry is the same as the one that had no answer.
    EXPECT_EQ(Requests()[2], Requests()[1]);
    // Cancel gives up on the sub-device.
    ui.answers = {MsgAnswer::Cancel};
    library.exchanges = {{kNoResponse, {}}};
    RDM_Sensor other;
    // Cancel ends the sub-device's work with ErrSYS_SubDev, after a second message.
    EXPECT_EQ(Raised([&] { other.Initialise(subDev.get(), 1); }), ErrSYS_SubDev);
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(ScriptedSensorTest, SensorItemsAreMadeOnceAndCounted) {
    auto subDev = SubDev({0x0200, 0x0201}, 2);
    library.exchanges = {{0, Definition(1, 0, 1, 0, 0, 100, "Second")}, {0, Value(1, 5)}};
    // Index 2 builds sensor number 1 on first use. The second call returns the same object without
    // asking again, so only the definition and the value are sent.
    RDM_Sensor* second = subDev->SensorItem(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Description(), QStringLiteral("Second"));
    EXPECT_EQ(subDev->SensorItem(2), second);
    EXPECT_EQ(library.requests.size(), 2u);
    // With two sensors, only indices 1 and 2 are valid; 0, 3 and −1 raise ErrSYS_Local and send
    // nothing.
    for (int index : {0, 3, -1}) {
        std::optional<PluginError> caught;
        EXPECT_EQ(Raised([&] { subDev->SensorItem(index); }, &caught), ErrSYS_Local) << index;
        ASSERT_TRUE(caught.has_value());
        EXPECT_EQ(ErrText(ErrSYS_Local), QStringLiteral("Sensor Item Requested is out of range"));
    }
    EXPECT_EQ(library.requests.size(), 2u);
}

// Reuses the scripted line and sub-device builder from the sensor tests.
class ScriptedStatusTest : public ScriptedSensorTest {};

TEST_F(ScriptedStatusTest, SensorMessageNamesTheSensor) {
    auto subDev = SubDev({0x0200, 0x0201}, 2);
    library.exchanges = {{0, Definition(1, 0, 1, 0, 0, 200, "Lamp Temp\0")}, {0, Value(1, 45)}};
    RDM_Status status;
    // Status type 3 is followed by message ID $0021, value1 $0001 and value2 $002D. Value1 names
    // sensor 1, whose definition and value are asked for, and value2 is 45, the temperature shown.
    status.Initialise(B({0, 0, 3, 0, 0x21, 0, 1, 0, 0x2D}), subDev.get());
    EXPECT_EQ(status.StatusTxt(), QStringLiteral("3 - Warning"));
    EXPECT_EQ(status.StatusNum(), 3);
    EXPECT_EQ(status.SubRef(), 0);
    EXPECT_EQ(status.MsgID(), QStringLiteral("$0021"));
    EXPECT_EQ(status.Value1(), QStringLiteral("$0001"));
    EXPECT_EQ(status.Value2(), QStringLiteral("$002D"));
    EXPECT_EQ(status.Message(), QStringLiteral("Sensor Lamp Temp over temp at 45 °C"));
    EXPECT_EQ(Requests(), (std::vector<Asked>{{kGet, 0x0200, B({1})}, {kGet, 0x0201, B({1})}}));
}

TEST_F(ScriptedStatusTest, TableMessagesSendNothing) {
    auto subDev = SubDev({0x0031}, 0);
    struct Case {
        QByteArray record;
        QString txt, message;
    };
    const std::vector<Case> cases = {
        {B({0, 5, 4, 0, 0x34, 0, 2, 0, 10}), "4 - Error", "Phase 2 under currents at 10A."},
        {B({0, 0, 2, 0, 0x37, 0, 12, 0x12, 0x34}), "2 - Advisory", "12 Amps"},
        {B({0, 0, 0x12, 0, 0x11, 0, 0, 0, 0}), "18 - Unknown", "Lamp doused"},
        {B({0, 0, 0, 0, 0x41, 0, 0, 0, 0}), "0 - No Status", "No Dimmer"},
        {B({0, 0, 3, 0, 0x01, 0x02, 0x01, 0, 0}), "3 - Warning", "Colour Wheel failed calibration"},
    };
    for (const Case& c : cases) {
        RDM_Status status;
        status.Initialise(c.record, subDev.get());
        EXPECT_EQ(status.StatusTxt(), c.txt);
        EXPECT_EQ(status.Message(), c.message);
    }
    EXPECT_TRUE(library.requests.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ScriptedStatusTest, SensorNumbersNoSensorCanHaveShowAsNumbers) {
    // A sub-device without sensor parameters, and a number past the last sensor number.
    auto bare = SubDev({}, 0);
    auto sensing = SubDev({0x0200, 0x0201}, 1);
    const std::vector<std::pair<RDM_SubDev*, QByteArray>> cases = {
        {bare.get(), B({0, 0, 3, 0, 0x23, 0, 4, 0, 0})},
        {sensing.get(), B({0, 0, 3, 0, 0x23, 0x01, 0x00, 0, 0})},
        {sensing.get(), B({0, 0, 3, 0, 0x23, 0, 0xFF, 0, 0})},
    };
    const QStringList expected = {QStringLiteral("Sensor 4 out of range"),
                                  QStringLiteral("Sensor 256 out of range"),
                                  QStringLiteral("Sensor 255 out of range")};
    for (size_t i = 0; i < cases.size(); ++i) {
        RDM_Status status;
        status.Initialise(cases[i].second, cases[i].first);
        EXPECT_EQ(status.Message(), expected[i]);
    }
    EXPECT_TRUE(library.requests.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ScriptedStatusTest, ManufacturerMessagesAskTheDevice) {
    auto described = SubDev({0x0031}, 0);
    library.exchanges = {{0, QByteArray("Fan %d slow at %d rpm")}};
    RDM_Status status;
    // ID $8001 is asked of the device with the ID as data. The two %d are filled from value1 = 2
    // and value2 = 0x0352 = 3 × 256 + 82 = 850.
    status.Initialise(B({0, 0, 2, 0x80, 0x01, 0, 2, 0x03, 0x52}), described.get());
    EXPECT_EQ(Requests(), (std::vector<Asked>{{kGet, 0x0031, B({0x80, 0x01})}}));
    EXPECT_EQ(status.Message(), QStringLiteral("Fan 2 slow at 850 rpm"));

    auto silent = SubDev({}, 0);
    RDM_Status unknown;
    // A sub-device that lists no description parameter is asked nothing, and the message stays
    // empty while the ID is still shown.
    unknown.Initialise(B({0, 0, 2, 0x80, 0x01, 0, 2, 0x03, 0x52}), silent.get());
    EXPECT_TRUE(library.requests.empty());
    EXPECT_EQ(unknown.Message(), QString());
    EXPECT_EQ(unknown.MsgID(), QStringLiteral("$8001"));
}

TEST_F(ScriptedStatusTest, ARecordOfTheWrongLengthIsShownAndPassedOn) {
    auto subDev = SubDev({}, 0);
    // Only a nine-byte record is read. Each of these lengths raises a format error and a message
    // of its own.
    for (int length : {0, 8, 10}) {
        RDM_Status status;
        EXPECT_EQ(Raised([&] { status.Initialise(QByteArray(length, '\0'), subDev.get()); }),
                  ErrRDM_Response_Format);
    }
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("RDM_Status.Initialise"));
}

}  // namespace
}  // namespace qel
