/*
 * Tests the status-message helpers that turn a fixture's raw status bytes into text. The raw bytes
 * are cut into fixed 9-byte records, and each record is read into fields. The type number becomes
 * its name, the message ID becomes a table key, and placeholders in the table text are filled from
 * the two values. Failures are checked through test::Raised, which gives the error code that was
 * raised and can also hand back the caught PluginError.
 */
#include "rdm/StatusText.h"
#include "core/ErrTrap.h"
#include "support/GTestQt.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel {
namespace {

using ErrTrap::ErrRDM_Response_Format;

// Each int is narrowed to a char, so the cases keep to 0 to 255 to stay exact.
QByteArray Bytes(std::initializer_list<int> bytes) {
    QByteArray b;
    for (int v : bytes)
        b.append(static_cast<char>(v));
    return b;
}

TEST(StatusRecordTest, FieldsAreReadHighByteFirst) {
    // Traced through the 9-byte layout: 01 02 gives sub-device 0x0102, the next byte is the type,
    // 80 21 is the ID, FF FE is value 1, and 00 2D is value 2 (45).
    const StatusRecord r = ParseStatusRecord(
        Bytes({0x01, 0x02, 3, 0x80, 0x21, 0xFF, 0xFE, 0, 0x2D}), QStringLiteral("Status"));
    EXPECT_EQ(r.subDevice, 0x0102);
    EXPECT_EQ(r.type, 3);
    EXPECT_EQ(r.id, 0x8021);
    EXPECT_EQ(r.value1, 0xFFFE);
    EXPECT_EQ(r.value2, 0x002D);
}

TEST(StatusRecordTest, ARecordOfAnotherLengthIsAFormatError) {
    // Only a length of exactly 9 is a record. The caught error carries the name that was passed in
    // as its source, so a report says where the bad answer came from.
    for (int length : {0, 1, 8, 10, 18}) {
        std::optional<PluginError> caught;
        EXPECT_EQ(
            test::Raised([&] { ParseStatusRecord(QByteArray(length, 'x'), "Where"); }, &caught),
            ErrRDM_Response_Format)
            << length;
        if (caught) {
            EXPECT_EQ(caught->source(), QStringLiteral("Where"));
        }
    }
}

TEST(StatusRecordTest, ResponsesSplitIntoWholeRecordsOnly) {
    // 18 bytes are two records, and the second starts at offset 9. An empty answer gives no
    // records and no error, but any length that isn't a multiple of 9 is refused as a whole.
    const QByteArray two = Bytes({0, 0, 2, 0, 0x11, 0, 0, 0, 0, 0, 3, 4, 0, 0x41, 0, 0, 0, 0});
    const std::vector<QByteArray> records = SplitStatusRecords(two, "S");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], two.mid(9));
    EXPECT_TRUE(SplitStatusRecords(QByteArray(), "S").empty());
    for (int length : {1, 8, 10, 17, 26}) {
        EXPECT_EQ(test::Raised([&] { SplitStatusRecords(QByteArray(length, '\0'), "S"); }),
                  ErrRDM_Response_Format)
            << length;
    }
}

TEST(StatusTextTest, TypeTexts) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "No Status"}, {1, "Unknown"}, {2, "Advisory"},   {3, "Warning"},
        {4, "Error"},     {5, "Unknown"}, {0x12, "Unknown"}, {255, "Unknown"}};
    for (const auto& [type, text] : cases) {
        EXPECT_EQ(StatusTypeText(type), QString::fromUtf8(text)) << type;
    }
}

TEST(StatusTextTest, KeysPairWithTheIntegerEncoding) {
    // Up to 0x7FFF the key is the value itself. From 0x8000 up it is the value minus 0xFFFF, so
    // 0x8000 gives -32767 and 0xFFFF gives 0.
    EXPECT_EQ(StatusMessageKey(0x0021), 0x21);
    EXPECT_EQ(StatusMessageKey(0x7FFF), 32767);
    EXPECT_EQ(StatusMessageKey(0x8000), -32767);
    EXPECT_EQ(StatusMessageKey(0x8001), -32766);
    EXPECT_EQ(StatusMessageKey(0xFFFF), 0);
}

TEST(StatusTextTest, TheTableHoldsTheStandardTextsOnly) {
    EXPECT_EQ(StatusTableText(0x0021), QStringLiteral("Sensor %d over temp at %d °C"));
    EXPECT_EQ(StatusTableText(0x0034), QStringLiteral("Phase %d under currents at %dA."));
    EXPECT_EQ(StatusTableText(0x0052), QStringLiteral("%L low fluid"));
    // Gaps inside the standard ranges and negative keys have no text, so the caller has to handle
    // an empty optional.
    for (int32_t absent : {0, 0x0004, 0x0013, 0x0039, 0x0053, -32766}) {
        EXPECT_FALSE(StatusTableText(absent).has_value()) << absent;
    }
}

struct FillCase {
    const char* text;
    uint16_t value1, value2;
    const char* message;
};

TEST(StatusTextTest, PlaceholdersTakeValueOneThenValueTwo) {
    StatusPlaceholders sources;
    sources.sensorDescription = [](uint16_t n) {
        return n == 1 ? QStringLiteral("Lamp Temp") : QStringLiteral("S%1").arg(n);
    };
    sources.slotDescription = [](uint16_t id) {
        return id == 0x0201 ? QStringLiteral("Colour Wheel") : QStringLiteral("slot%1").arg(id);
    };
    // %d and %x take value 1 and then value 2, and any later one stays on value 2. %x writes $ and
    // four uppercase hex digits. %L asks the slot source, and a %d right after the word "Sensor"
    // asks the sensor source. With 3 and 4, "%q" becomes empty, then %d gives 4 and %z repeats
    // that 4. Leading and trailing spaces are cut from the result.
    const std::vector<FillCase> cases = {
        {"Sensor %d over temp at %d °C", 1, 45, "Sensor Lamp Temp over temp at 45 °C"},
        {"Phase %d under currents at %dA.", 2, 10, "Phase 2 under currents at 10A."},
        {"%L failed calibration", 0x0201, 0, "Colour Wheel failed calibration"},
        {"%d Amps", 12, 99, "12 Amps"},
        {"Lamp doused", 7, 8, "Lamp doused"},
        // The third placeholder stays on value 2.
        {"%d %d %d", 1, 2, "1 2 2"},
        {"code %x then %x", 0x00E2, 0xBEEF, "code $00E2 then $BEEF"},
        // Only the word right before counts, and only "Sensor" exactly.
        {"Sensor  %d", 1, 0, "Sensor  Lamp Temp"},
        {"sensor %d", 1, 0, "sensor 1"},
        {"Sensor: %d", 1, 0, "Sensor: 1"},
        {"%d and Sensor %d", 5, 1, "5 and Sensor Lamp Temp"},
        // An unknown letter (or none) takes the place of its character with the
        // previous replacement, empty at first; the value moves on all the same.
        {"%q then %d then %z!", 3, 4, "then 4 then 4!"},
        {"%d%%", 50, 0, "505050"},
        {"100%", 1, 2, "100"},
        {"%", 1, 2, ""},
        {"  %d  ", 6, 0, "6"},
        {"", 1, 2, ""},
        {"%D %X %l", 1, 2, ""},
    };
    for (const FillCase& c : cases) {
        EXPECT_EQ(FillStatusText(QString::fromUtf8(c.text), c.value1, c.value2, sources),
                  QString::fromUtf8(c.message))
            << c.text;
    }
}

TEST(StatusTextTest, OnlyBlanksAreTrimmed) {
    // Only spaces are cut, so tabs and newlines at the ends stay in the text.
    EXPECT_EQ(FillStatusText(QStringLiteral("\t%d\n"), 1, 0, {}), QStringLiteral("\t1\n"));
}

TEST(StatusTextTest, SensorAndSlotSourcesGetTheCurrentValue) {
    std::vector<uint16_t> sensors, slotIds;
    StatusPlaceholders sources;
    sources.sensorDescription = [&](uint16_t n) {
        sensors.push_back(n);
        return QStringLiteral("s");
    };
    sources.slotDescription = [&](uint16_t id) {
        slotIds.push_back(id);
        return QStringLiteral("l");
    };
    // Each source gets the value that is current at its placeholder. The first %L takes 0x0101,
    // then "Sensor %d" and the second %L both take 0xFFFF.
    EXPECT_EQ(FillStatusText(QStringLiteral("%L Sensor %d %L"), 0x0101, 0xFFFF, sources),
              QStringLiteral("l Sensor s l"));
    EXPECT_EQ(sensors, (std::vector<uint16_t>{0xFFFF}));
    EXPECT_EQ(slotIds, (std::vector<uint16_t>{0x0101, 0xFFFF}));
}

}  // namespace
}  // namespace qel
