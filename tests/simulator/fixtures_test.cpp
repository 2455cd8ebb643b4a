// The virtual fixtures answer the parameters the RDM tools read and set, with E1.20 data
// layouts.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "sim_test_util.h"
#include "unit_status.h"

namespace {

using namespace qelsim;
using simtest::RigHarness;
namespace pid = rdm::pid;

// Splits an answer into big-endian 16-bit PIDs. A last odd byte is left out, and an empty answer
// gives an empty list.
std::vector<uint16_t> Pids(const Bytes& list) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        out.push_back(GetBe16(list, i));
    return out;
}

std::string Text(const Bytes& b, size_t from = 0) {
    return TextOf(b, from);
}

// Each test starts from a rig of one unit holding one moving head, and it fails at once if
// discovery does not find exactly one fixture. Get and Set address sub-device 0, the root.
class MovingHead : public ::testing::Test {
  protected:
    MovingHead() : h("unit U\nfixture moving-head uid=7FF1:00000575\n") {
        EXPECT_EQ(h.Discover(), 1);
    }
    UnitReply Get(uint16_t p, const Bytes& d = {}) { return h.Get(1, 0, p, d); }
    UnitReply Set(uint16_t p, const Bytes& d = {}) { return h.Set(1, 0, p, d); }
    RigHarness h;
};

// E1.20 has a device leave the PIDs required of every device out of SUPPORTED_PARAMETERS, so each
// of those must be absent. Each optional or manufacturer PID must appear exactly once, and the
// list must be in ascending order.
TEST_F(MovingHead, SupportedParametersLeaveOutTheRequiredOnes) {
    std::vector<uint16_t> pids = Pids(Get(pid::kSupportedParameters).data);
    for (uint16_t required :
         {pid::kDeviceInfo, pid::kSupportedParameters, pid::kIdentifyDevice,
          pid::kSoftwareVersionLabel, pid::kDmxStartAddress, pid::kParameterDescription}) {
        EXPECT_EQ(std::count(pids.begin(), pids.end(), required), 0) << std::hex << required;
    }
    for (uint16_t offered : {pid::kSensorDefinition, pid::kLampState, pid::kRealTimeClock,
                             pid::kPanTiltSwap, pid::kDisplayLevel, pid::kResetDevice,
                             pid::kStatusMessages, uint16_t{0x8001}, uint16_t{0x8004}}) {
        EXPECT_EQ(std::count(pids.begin(), pids.end(), offered), 1) << std::hex << offered;
    }
    EXPECT_TRUE(std::is_sorted(pids.begin(), pids.end()));
}

// In the E1.20 layout, DEVICE_INFO holds the product category at byte 4, the footprint at 10, the
// current personality and the personality count at 12 and 13, and the sensor count at 18. The
// footprint follows the personality: 16 for the first, 8 after switching to 2. Personality 4 is
// refused because there are only three. A personality description is the number, a 16-bit
// footprint and then the name.
TEST_F(MovingHead, DeviceInfoFollowsThePersonality) {
    Bytes info = Get(pid::kDeviceInfo).data;
    ASSERT_EQ(info.size(), 19u);
    EXPECT_EQ(GetBe16(info, 4), 0x0102);  // moving yoke
    EXPECT_EQ(GetBe16(info, 10), 16);     // footprint
    EXPECT_EQ(info[12], 1);
    EXPECT_EQ(info[13], 3);
    EXPECT_EQ(info[18], 5);  // sensors
    EXPECT_EQ(Get(pid::kDmxPersonality).data, (Bytes{1, 3}));
    ASSERT_EQ(Set(pid::kDmxPersonality, {2}).status, status::kOk);
    EXPECT_EQ(GetBe16(Get(pid::kDeviceInfo).data, 10), 8);
    EXPECT_EQ(Set(pid::kDmxPersonality, {4}).status, status::kRdmNackBase + rdm::kNrDataOutOfRange);
    Bytes d = Get(pid::kDmxPersonalityDescription, {3}).data;
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(GetBe16(d, 1), 24);
    EXPECT_EQ(Text(d, 3), "Extended 24 channel");
}

// Personality 3 gives 24 slots, numbered 0 to 23, and slot 23 has no description. SLOT_INFO holds
// five bytes per slot (offset, type, 16-bit label ID), so slot 0's label sits at byte 3.
// DEFAULT_SLOT_VALUE holds three bytes per slot.
TEST_F(MovingHead, SlotsAreDescribedExceptTheReservedOne) {
    ASSERT_EQ(Set(pid::kDmxPersonality, {3}).status, status::kOk);
    Bytes pan = Get(pid::kSlotDescription, {0, 0}).data;
    EXPECT_EQ(GetBe16(pan, 0), 0);
    EXPECT_EQ(Text(pan, 2), "Pan");
    EXPECT_EQ(Get(pid::kSlotDescription, {0, 23}).status,
              status::kRdmNackBase + rdm::kNrDataOutOfRange);
    Bytes info = Get(pid::kSlotInfo).data;
    ASSERT_EQ(info.size(), 24u * 5);
    EXPECT_EQ(GetBe16(info, 3), 0x0101);  // slot 0 is pan
    EXPECT_EQ(Get(pid::kDefaultSlotValue).data.size(), 24u * 3);
}

// A sensor definition holds the number, type, unit and prefix in bytes 0 to 3, four 16-bit limits,
// the recording-support byte at 12 and the name from 13. A value holds the number and then four
// signed 16-bit fields: present at 1, lowest at 3, highest at 5 and recorded at 7. The simulated
// clock moves 20 s between the two reads.
TEST_F(MovingHead, SensorsDefineReadResetAndRecord) {
    Bytes def = Get(pid::kSensorDefinition, {0}).data;
    ASSERT_GE(def.size(), 13u);
    EXPECT_EQ(def[1], 0x00);  // temperature
    EXPECT_EQ(def[2], 1);     // centigrade
    EXPECT_EQ(def[12], 3);    // recorded and lowest/highest values
    EXPECT_EQ(Text(def, 13), "Lamp Temp");
    h.Time().Advance(std::chrono::seconds(20));
    Bytes v1 = Get(pid::kSensorValue, {0}).data;
    h.Time().Advance(std::chrono::seconds(20));
    Bytes v2 = Get(pid::kSensorValue, {0}).data;
    ASSERT_EQ(v2.size(), 9u);
    auto value = [](const Bytes& b, size_t at) { return static_cast<int16_t>(GetBe16(b, at)); };
    EXPECT_NE(value(v1, 1), value(v2, 1));  // the lamp warms and cools
    EXPECT_LE(value(v2, 3), std::min(value(v1, 1), value(v2, 1)));
    EXPECT_GE(value(v2, 5), std::max(value(v1, 1), value(v2, 1)));
    ASSERT_EQ(Set(pid::kRecordSensors, {0}).status, status::kOk);
    // The clock has not moved since v2 was read, so the recorded value equals v2's present one.
    EXPECT_EQ(value(Get(pid::kSensorValue, {0}).data, 7), value(v2, 1));
    // Setting SENSOR_VALUE resets the sensor, and its answer then has lowest and highest equal to
    // the present value.
    Bytes reset = Set(pid::kSensorValue, {0}).data;
    EXPECT_EQ(value(reset, 3), value(reset, 1));
    EXPECT_EQ(value(reset, 5), value(reset, 1));
    // There are five sensors, numbered 0 to 4.
    EXPECT_EQ(Get(pid::kSensorValue, {5}).status, status::kRdmNackBase + rdm::kNrDataOutOfRange);
}

// The strike count is a 32-bit big-endian number, so 0x0141 is 321. A strike request (2) is
// answered as queued, and the state then reads 1. Each queued message carries one changed PID and
// its data: first LAMP_STATE (0x0403), then LAMP_STRIKES (0x0402), risen by one to 322.
TEST_F(MovingHead, StrikingTheLampQueuesWhatChanged) {
    EXPECT_EQ(Get(pid::kLampStrikes).data, (Bytes{0, 0, 0x01, 0x41}));  // 321
    EXPECT_EQ(Set(pid::kLampState, {2}).status, status::kRdmQueued);
    EXPECT_EQ(Get(pid::kLampState).data, (Bytes{1}));
    UnitReply first = h.Cmd(command::kQueuedMessage, {1, rdm::kStatusAdvisory});
    EXPECT_EQ(first.data, (Bytes{0x04, 0x03, 1}));  // LAMP_STATE: on
    UnitReply second = h.Cmd(command::kQueuedMessage, {1, rdm::kStatusAdvisory});
    EXPECT_EQ(second.status, status::kOk);
    EXPECT_EQ(second.data, (Bytes{0x04, 0x02, 0, 0, 0x01, 0x42}));  // LAMP_STRIKES: 322
    // A state the tools can name, 0x7F, still cannot be set.
    EXPECT_EQ(Set(pid::kLampState, {0x7F}).status, status::kRdmNackBase + rdm::kNrDataOutOfRange);
    EXPECT_EQ(Set(pid::kLampOnMode, {4}).status, status::kRdmNackBase + rdm::kNrDataOutOfRange);
}

// Each value is set and then read back unchanged. Where a refused value is listed, setting it is
// answered as out of range. DISPLAY_LEVEL and LAMP_HOURS list none, and LANGUAGE takes "de" but
// not "xx".
TEST_F(MovingHead, SettingsKeepWhatIsSet) {
    struct Case {
        uint16_t pid;
        Bytes value, refused;
    };
    const Case cases[] = {
        {pid::kDisplayInvert, {1}, {3}},
        {pid::kDisplayLevel, {128}, {}},
        {pid::kPanInvert, {1}, {2}},
        {pid::kTiltInvert, {1}, {2}},
        {pid::kPanTiltSwap, {1}, {2}},
        {pid::kIdentifyDevice, {1}, {2}},
        {pid::kLampHours, {0, 0, 0, 9}, {}},
        {uint16_t{0x8001}, {2}, {3}},
        {pid::kLanguage, {'d', 'e'}, {'x', 'x'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.pid, c.value).status, status::kOk) << std::hex << c.pid;
        EXPECT_EQ(Get(c.pid).data, c.value) << std::hex << c.pid;
        if (!c.refused.empty()) {
            EXPECT_EQ(Set(c.pid, c.refused).status, status::kRdmNackBase + rdm::kNrDataOutOfRange)
                << std::hex << c.pid;
        }
    }
}

// A label longer than 32 bytes is a format error. The clock answer is a 16-bit year, then month,
// day, hour, minute and second, and it moves with the simulated clock, so 5 s later second 9 reads
// 14. February 30 is refused. Reset takes 0xFF, the E1.20 cold reset, but not 0x02. After it the
// label is back at its default and FACTORY_DEFAULTS reads 1.
TEST_F(MovingHead, LabelClockAndResetBehaveAsADeviceDoes) {
    ASSERT_EQ(Set(pid::kDeviceLabel, Bytes{'S', 'R'}).status, status::kOk);
    EXPECT_EQ(Text(Get(pid::kDeviceLabel).data), "SR");
    EXPECT_EQ(Set(pid::kDeviceLabel, Bytes(33, 'x')).status,
              status::kRdmNackBase + rdm::kNrFormatError);
    const Bytes when{0x07, 0xD9, 3, 7, 14, 5, 9};  // 2009-03-07 14:05:09
    ASSERT_EQ(Set(pid::kRealTimeClock, when).status, status::kOk);
    h.Time().Advance(std::chrono::seconds(5));
    EXPECT_EQ(Get(pid::kRealTimeClock).data, (Bytes{0x07, 0xD9, 3, 7, 14, 5, 14}));
    EXPECT_EQ(Set(pid::kRealTimeClock, {0x07, 0xD9, 2, 30, 0, 0, 0}).status,
              status::kRdmNackBase + rdm::kNrDataOutOfRange);
    EXPECT_EQ(Get(pid::kFactoryDefaults).data, (Bytes{0}));
    EXPECT_EQ(Set(pid::kResetDevice, {0x02}).status, status::kRdmNackBase + rdm::kNrDataOutOfRange);
    ASSERT_EQ(Set(pid::kResetDevice, {0xFF}).status, status::kOk);
    EXPECT_EQ(Text(Get(pid::kDeviceLabel).data), "Stage left spot");
    EXPECT_EQ(Get(pid::kFactoryDefaults).data, (Bytes{1}));
    EXPECT_EQ(Get(pid::kDevicePowerCycles).data, (Bytes{0, 0, 0, 43}));
}

// A parameter description is 20 fixed bytes, with the PID at 0 and the command class at 4,
// followed by the name, which is 8 bytes here. 0x8003 answers GET only, so a SET to it is refused
// as an unsupported command class. 0x8009 is out of range. Status ID descriptions are printf-style
// templates.
TEST_F(MovingHead, ManufacturerParametersDescribeThemselves) {
    Bytes d = Get(pid::kParameterDescription, {0x80, 0x01}).data;
    ASSERT_EQ(d.size(), 20u + 8);
    EXPECT_EQ(GetBe16(d, 0), 0x8001);
    EXPECT_EQ(d[4], rdm::kPidGetSet);  // the command-class byte the tools read
    EXPECT_EQ(Text(d, 20), "Fan Mode");
    EXPECT_EQ(Get(pid::kParameterDescription, {0x80, 0x03}).data[4], rdm::kPidGet);
    EXPECT_EQ(Set(0x8003, {1}).status, status::kRdmNackBase + rdm::kNrUnsupportedCommandClass);
    EXPECT_EQ(Get(pid::kParameterDescription, {0x80, 0x09}).status,
              status::kRdmNackBase + rdm::kNrDataOutOfRange);
    EXPECT_EQ(Text(Get(pid::kStatusIdDescription, {0x80, 0x01}).data),
              "Fan %d running slow at %d rpm");
}

TEST_F(MovingHead, DescriptionsCoverTheOddAnswers) {
    // Without a description the answer is the fixed part alone.
    Bytes bare = Get(pid::kParameterDescription, {0x80, 0x05}).data;
    ASSERT_EQ(bare.size(), 20u);
    EXPECT_EQ(GetBe16(bare, 0), 0x8005);
    // The bare parameter still answers GET, with a single zero byte.
    EXPECT_EQ(Get(0x8005).data, (Bytes{0}));
    // A parameter the firmware cannot describe still answers for itself.
    EXPECT_EQ(Get(pid::kParameterDescription, {0x80, 0x06}).status,
              status::kRdmNackBase + rdm::kNrFormatError);
    EXPECT_EQ(Get(0x8006).status, status::kOk);
    std::vector<uint16_t> pids = Pids(Get(pid::kSupportedParameters).data);
    // Both odd parameters stay listed among the supported ones.
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 0x8005), 1);
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 0x8006), 1);
    EXPECT_EQ(Text(Get(pid::kStatusIdDescription, {0x80, 0x03}).data), "Motor %d stalled, code %x");
    // Its status messages use every kind of placeholder: a sensor, a slot, numbers and a
    // code in hexadecimal.
    Bytes messages = Get(pid::kStatusMessages, {rdm::kStatusAdvisory}).data;
    // Each status message is nine bytes: sub-device (2), type (1), message ID (2) and two 16-bit
    // data values, so each ID starts three bytes in.
    ASSERT_EQ(messages.size(), 4u * 9);
    std::vector<uint16_t> ids;
    for (size_t at = 0; at < messages.size(); at += 9)
        ids.push_back(GetBe16(messages, at + 3));
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x0021, 0x0050, 0x8001, 0x8003}));
}

// A sensor definition gives the unit at byte 2 and the prefix at byte 3, and each sensor answers a
// nine-byte value. Sensor 5, past the five, is refused.
TEST(Hazer, SensorsCoverThePrefixGroups) {
    RigHarness h("unit U\nfixture hazer uid=7FF1:00000A01\n");
    ASSERT_EQ(h.Discover(), 1);
    EXPECT_EQ(h.Get(1, 0, pid::kDeviceInfo).data[18], 5);
    // (unit, prefix) of each sensor: litres, volts in millivolts, tenths of millivolts,
    // watts in tens of kilowatts, ohms in hundredths of milliohms.
    const std::vector<std::pair<int, int>> expected = {{14, 3}, {2, 3}, {2, 4}, {10, 20}, {9, 5}};
    for (uint8_t n = 0; n < expected.size(); ++n) {
        Bytes def = h.Get(1, 0, pid::kSensorDefinition, {n}).data;
        ASSERT_GE(def.size(), 13u) << int(n);
        EXPECT_EQ(def[0], n);
        EXPECT_EQ(def[2], expected[n].first) << int(n);
        EXPECT_EQ(def[3], expected[n].second) << int(n);
        EXPECT_EQ(h.Get(1, 0, pid::kSensorValue, {n}).data.size(), 9u);
    }
    EXPECT_EQ(h.Get(1, 0, pid::kSensorDefinition, {5}).status,
              status::kRdmNackBase + rdm::kNrDataOutOfRange);
}

// Sub-devices 1 to 6 take start addresses 101 to 106. Only 1 to 4 carry labels, and the others
// answer DEVICE_LABEL with unknown PID. Sub-device 7 is out of range, and sub-device 1 does not
// know STATUS_MESSAGES. An identify sent to every sub-device turns on 1 to 6 but leaves the root
// off.
TEST(DimmerRack, SubDevicesHaveTheirOwnAddressesAndLabels) {
    RigHarness h("unit U\nfixture dimmer-rack uid=7FF2:00001206\n");
    ASSERT_EQ(h.Discover(), 1);
    Bytes root = h.Get(1, 0, pid::kDeviceInfo).data;
    EXPECT_EQ(GetBe16(root, 10), 0);       // the root has no footprint
    EXPECT_EQ(GetBe16(root, 14), 0xFFFF);  // so no address
    EXPECT_EQ(GetBe16(root, 16), 6);       // six dimmers
    EXPECT_EQ(root[18], 4);
    for (uint16_t s = 1; s <= 6; ++s) {
        Bytes info = h.Get(1, s, pid::kDeviceInfo).data;
        EXPECT_EQ(GetBe16(info, 14), 100 + s);
        if (s <= 4) {
            EXPECT_EQ(Text(h.Get(1, s, pid::kDeviceLabel).data), "Dimmer " + std::to_string(s));
        } else {
            EXPECT_EQ(h.Get(1, s, pid::kDeviceLabel).status,
                      status::kRdmNackBase + rdm::kNrUnknownPid);
        }
    }
    EXPECT_EQ(h.Get(1, 7, pid::kDeviceInfo).status,
              status::kRdmNackBase + rdm::kNrSubDeviceOutOfRange);
    EXPECT_EQ(h.Get(1, 1, pid::kStatusMessages, {2}).status,
              status::kRdmNackBase + rdm::kNrUnknownPid);
    // All sub-devices at once.
    ASSERT_EQ(h.Set(1, rdm::kSubDeviceAll, pid::kIdentifyDevice, {1}).status, status::kOk);
    for (uint16_t s = 1; s <= 6; ++s)
        EXPECT_EQ(h.Get(1, s, pid::kIdentifyDevice).data, (Bytes{1}));
    EXPECT_EQ(h.Get(1, 0, pid::kIdentifyDevice).data, (Bytes{0}));
}

// The supported list is empty here, and both DEVICE_LABEL and queued messages answer with unknown
// PID.
TEST(MinimalDevice, OffersOnlyTheRequiredParameters) {
    RigHarness h("unit U\nfixture minimal uid=7FF3:00000004\n");
    ASSERT_EQ(h.Discover(), 1);
    EXPECT_TRUE(h.Get(1, 0, pid::kSupportedParameters).data.empty());
    EXPECT_EQ(Text(h.Get(1, 0, pid::kSoftwareVersionLabel).data), "PAR 1.0");
    EXPECT_EQ(h.Get(1, 0, pid::kDeviceLabel).status, status::kRdmNackBase + rdm::kNrUnknownPid);
    EXPECT_EQ(h.Cmd(command::kQueuedMessage, {1}).status,
              status::kRdmNackBase + rdm::kNrUnknownPid);
}

}  // namespace
