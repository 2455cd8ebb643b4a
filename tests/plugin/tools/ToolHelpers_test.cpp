// The texts and figures the device tool windows compose from what a fixture reports.
#include "tools/ToolFigures.h"
#include "tools/ToolText.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace qel {
namespace {

// Sub-device 0 is the root, and any other index is padded to three digits, so 42 reads "Sub Device
// 042". A personality number takes two characters, padded with a space below 10, and shows only
// its last two decimal digits, so 255 gives "55".
TEST(ToolTextTest, SubDeviceAndPersonalityNames) {
    const struct {
        int index;
        const char* name;
    } devices[] = {
        {0, "Device Root"}, {1, "Sub Device 001"}, {42, "Sub Device 042"}, {512, "Sub Device 512"}};
    for (const auto& c : devices)
        EXPECT_EQ(SubDeviceName(c.index), QString::fromLatin1(c.name)) << c.index;

    const struct {
        int number;
        const char* name;
    } personalities[] = {{1, "DMX Personality  1"},
                         {9, "DMX Personality  9"},
                         {10, "DMX Personality 10"},
                         {12, "DMX Personality 12"},
                         {255, "DMX Personality 55"}};
    for (const auto& c : personalities)
        EXPECT_EQ(PersonalityName(c.number), QString::fromLatin1(c.name)) << c.number;
}

// The first two bytes of each answer are skipped, and the slot number comes from the argument,
// padded to two digits (100 stays whole). Inside the text a zero byte becomes a space, so
// "Pan\0fine" reads "Pan fine". Trailing zeros and spaces are dropped, and an answer of two bytes
// or fewer leaves the name empty.
TEST(ToolTextTest, SlotLines) {
    const struct {
        int slot;
        QByteArray data;
        const char* line;
    } cases[] = {
        {1, QByteArray("\x00\x00Pan", 5), "Slot 01: Pan"},
        {16, QByteArray("\x00\x0FGobo\x00\x00  ", 10), "Slot 16: Gobo"},
        {3,
         QByteArray("\x00\x02Pan\x00"
                    "fine",
                    10),
         "Slot 03: Pan fine"},
        {100, QByteArray("\x00\x63", 2), "Slot 100: "},
        {2, QByteArray("\x01", 1), "Slot 02: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlotLine(c.slot, c.data), QString::fromLatin1(c.line)) << c.line;
    // A text given directly is used as it stands, with no bytes skipped.
    EXPECT_EQ(SlotLine(4, QStringLiteral("Not stated")), QStringLiteral("Slot 04: Not stated"));
}

// The minus sign does not count toward the six digits, so -2 gives seven characters, and a number
// longer than six digits is not cut.
TEST(ToolTextTest, CountersShowSixDigits) {
    EXPECT_EQ(SixDigits(1234), QStringLiteral("001234"));
    EXPECT_EQ(SixDigits(0), QStringLiteral("000000"));
    EXPECT_EQ(SixDigits(12345678), QStringLiteral("12345678"));
    EXPECT_EQ(SixDigits(-2), QStringLiteral("-000002"));
}

// Values 0 to 4 have names for both state and mode, and only the state gives 127 a name,
// LAMP_ERROR. Other values up to 127 read "Not Listed" and values from 128 up read "Manufacturer",
// each followed by the value as two upper-case hexadecimal digits after a dollar sign.
TEST(ToolTextTest, LampNamesWithTheRuleForUnknownValues) {
    const struct {
        int value;
        const char* state;
        const char* mode;
    } cases[] = {
        {0, "LAMP_OFF", "MODE_OFF"},
        {1, "LAMP_ON", "MODE_DMX"},
        {2, "LAMP_STRIKE", "MODE_ON"},
        {3, "LAMP_STANDBY", "MODE_AFTER_CAL"},
        {4, "LAMP_NOT_PRESENT", "LAMP_NOT_PRESENT"},
        {5, "Not Listed ($05)", "Not Listed ($05)"},
        {127, "LAMP_ERROR", "Not Listed ($7F)"},
        {128, "Manufacturer ($80)", "Manufacturer ($80)"},
        {0x85, "Manufacturer ($85)", "Manufacturer ($85)"},
        {0xAB, "Manufacturer ($AB)", "Manufacturer ($AB)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LampStateName(c.value), QString::fromLatin1(c.state)) << c.value;
        EXPECT_EQ(LampModeName(c.value), QString::fromLatin1(c.mode)) << c.value;
    }
}

// Halfway values go to the even degree: 23.5 becomes 24 (75.2 °F), 22.5 becomes 22 (71.6 °F) and
// -1.5 becomes -2 (28.4 °F). When Celsius is asked for, the value comes back unrounded.
TEST(ToolFiguresTest, TemperaturesRoundToAWholeDegreeBeforeFahrenheit) {
    const struct {
        double celsius;
        double fahrenheit;
    } cases[] = {{23.5, 75.2}, {22.5, 71.6}, {0, 32},    {-40, -40},
                 {100, 212},   {36.6, 98.6}, {-0.5, 32}, {-1.5, 28.4}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ShownTemperature(c.celsius, true), c.fahrenheit) << c.celsius;
        EXPECT_DOUBLE_EQ(ShownTemperature(c.celsius, false), c.celsius) << c.celsius;
    }
}

// A level is the percent scaled to 255, with exact halves going down: 1 % is 2.55 and gives 3,
// while 10 % is 25.5 and gives 25. Going back to percent, level 2 is 0.78 and gives 1, and level 1
// is 0.39 and gives 0.
TEST(ToolFiguresTest, DisplayIntensityBetweenPercentAndLevel) {
    const struct {
        int percent;
        int level;
    } toLevel[] = {{0, 0}, {1, 3}, {10, 25}, {30, 76}, {50, 127}, {70, 178}, {99, 252}, {100, 255}};
    for (const auto& c : toLevel)
        EXPECT_EQ(LevelOfPercent(c.percent), c.level) << c.percent;
    const struct {
        int level;
        int percent;
    } toPercent[] = {{0, 0}, {1, 0}, {2, 1}, {127, 50}, {128, 50}, {200, 78}, {255, 100}};
    for (const auto& c : toPercent)
        EXPECT_EQ(PercentOfLevel(c.level), c.percent) << c.level;
    // Every position of the slider survives the way to the device and back.
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(PercentOfLevel(LevelOfPercent(p)), p) << p;
}

// The hour hand is 12-hour time plus the minutes as a fraction, without the seconds, so 11:59:59
// gives 11 + 59/60 = 719/60. Noon and midnight both give 0, and pm tells them apart. An extra 600
// ms rounds 17 s up to 18.
TEST(ToolFiguresTest, ClockHands) {
    const struct {
        QTime time;
        double hours;
        int minutes, seconds;
        bool pm;
    } cases[] = {
        {QTime(12, 0, 0), 0, 0, 0, true},
        {QTime(11, 59, 59), 719 / 60.0, 59, 59, false},
        {QTime(0, 0, 30), 0, 0, 30, false},
        {QTime(1, 30, 0), 1.5, 30, 0, false},
        {QTime(13, 30, 0), 1.5, 30, 0, true},
        {QTime(23, 59, 59), 719 / 60.0, 59, 59, true},
        {QTime(14, 42, 17, 600), 2.7, 42, 18, true},
    };
    for (const auto& c : cases) {
        const ClockHands hands = HandsAt(c.time);
        EXPECT_DOUBLE_EQ(hands.hours, c.hours) << c.time.toString().toStdString();
        EXPECT_EQ(hands.minutes, c.minutes) << c.time.toString().toStdString();
        EXPECT_EQ(hands.seconds, c.seconds) << c.time.toString().toStdString();
        EXPECT_EQ(hands.pm, c.pm) << c.time.toString().toStdString();
    }
}

}  // namespace
}  // namespace qel
