// The parameter catalogue and the codec: names and flags per PID, the argument check's
// texts, and the bytes each typed value becomes and comes from.
#include "rdm/RdmCodec.h"
#include "rdm/RdmCatalogue.h"

#include "core/ErrTrap.h"
#include "support/GTestQt.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

#include <optional>

namespace qel::Rdm {
namespace {

using ErrTrap::ErrRDM_Response_Format;
using ErrTrap::ErrSYS_Local;
using test::Raised;

// Builds a QByteArray from int literals, casting each to char so that values 0x80 to 0xFF keep
// their bit pattern. Zero bytes are kept too, where a string literal would stop at the first one.
QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// The error `f` raises: number and description.
template <typename F>
std::pair<int32_t, QString> Failure(F&& f) {
    // Raised returns the error number, which is 0 when nothing is raised, as the passing argument
    // checks expect, and fills caught. The description is empty when nothing was caught.
    std::optional<PluginError> caught;
    const int32_t number = Raised(std::forward<F>(f), &caught);
    return {number, caught ? caught->description() : QString()};
}

// Known PIDs give their catalogue name and flag. The reserved PIDs listed give one fixed text and
// are not setable. Any other PID missing from the catalogue is named with its four-digit hex in
// quotes and is setable.
TEST(RdmCatalogue, NamesAndSetableFlags) {
    const struct {
        int32_t pid;
        const char* description;
        bool setable;
    } cases[] = {
        {0x0001, "DISC_UNIQUE_BRANCH", false},
        {0x0033, "SUB_DEVICE_STATUS_REPORT_THRESHOLD", true},
        {0x0082, "DEVICE_LABEL", true},
        {0x00E1, "DMX_PERSONALITY_DESCRIPTION", false},
        {0x0603, "REAL_TIME_CLOCK", true},
        {0x1031, "PRESET_PLAYBACK", true},
        {0x7FE0, "ESTA Reserved Future RDM Development", false},
        {0x7FE5, "ESTA Reserved Future RDM Development", false},
        {0xFFE0, "ESTA Reserved Future RDM Development", false},
        {0xFFFF, "ESTA Reserved Future RDM Development", false},
        {0x00FF, "Not in standard \"$00FF\"", true},
        {0x0123, "Not in standard \"$0123\"", true},
        {0x7FDF, "Not in standard \"$7FDF\"", true},
    };
    for (const auto& c : cases) {
        const Entry e = Lookup(c.pid);
        EXPECT_EQ(e.description, c.description) << c.pid;
        EXPECT_EQ(e.setable, c.setable) << c.pid;
    }
    // The table has 52 rows, and the loop checks each neighbouring pair, so PIDs strictly ascend
    // and none appears twice.
    EXPECT_EQ(CatalogueEnd() - CatalogueBegin(), 52);
    for (const Row* r = CatalogueBegin(); r + 1 < CatalogueEnd(); ++r)
        EXPECT_LT(r->pid, (r + 1)->pid) << r->name;
}

// ManSpec is true from 0x8000 through 0xFFDF and false just outside that range, including for a
// value beyond 16 bits. A manufacturer PID in a SET converts String to String.
TEST(RdmCatalogue, ManufacturerRange) {
    for (int32_t pid : {0x8000, 0x8001, 0xFFDF})
        EXPECT_TRUE(ManSpec(pid)) << pid;
    for (int32_t pid : {0x7FFF, 0xFFE0, 0x0000, 0x10000})
        EXPECT_FALSE(ManSpec(pid)) << pid;
    const Conversion c = ConversionOf(0x8123, Direction::Set);
    EXPECT_FALSE(c.refused);
    EXPECT_EQ(c.parameter, ValueType::String);
    EXPECT_EQ(c.result, ValueType::String);
}

// CheckArgument passes when a missing or empty value meets Void, or when the value's type matches.
// Otherwise it raises a two-line text joined by CRLF: first what was passed, or that nothing was,
// then what was expected. The Unnamed type appears as an empty name.
TEST(RdmCodec, ArgumentCheckTexts) {
    const struct {
        std::optional<Value> value;
        ValueType parameter;
        const char* text;  // empty: passes
    } cases[] = {
        {std::nullopt, ValueType::Void, ""},
        {Value(), ValueType::Void, ""},
        {Value::Byte(3), ValueType::Byte, ""},
        {std::nullopt, ValueType::Integer,
         "No parameter passed\r\nExpecting parameter type \"Integer\""},
        {std::nullopt, ValueType::Unnamed, "No parameter passed\r\nExpecting parameter type \"\""},
        {Value::Byte(1), ValueType::Void,
         "Parameter type \"Byte\" passed\r\nNo parameter expected"},
        {Value::Long(1), ValueType::Integer,
         "Parameter type \"Long\" passed\r\nExpecting parameter type \"Integer\""},
        {Value::String("x"), ValueType::Unnamed,
         "Parameter type \"String\" passed\r\nExpecting parameter type \"\""},
    };
    for (const auto& c : cases) {
        const auto [number, text] = Failure([&] { CheckArgument(c.value, c.parameter); });
        // The empty string literal marks a passing case, and this tests its first character.
        if (*c.text == 0) {
            EXPECT_EQ(number, 0) << text.toStdString();
        } else {
            EXPECT_EQ(number, ErrSYS_Local);
            EXPECT_EQ(text, c.text);
        }
    }
}

// Prepare raises "PID Not handled" with the four-digit uppercase hex in quotes for a refused
// direction or a PID outside the catalogue. For a direction that is allowed, the argument check
// runs instead, as the 0x7FE5 GET and 0x00F0 SET rows show.
TEST(RdmCodec, RefusedAndUntypedPids) {
    const struct {
        int32_t pid;
        Direction direction;
        std::optional<Value> value;
        const char* text;
    } cases[] = {
        {0x0002, Direction::Get, std::nullopt, "PID Not handled \"$0002\""},
        {0x0051, Direction::Get, Value::String("ab"), "PID Not handled \"$0051\""},
        {0x0060, Direction::Set, std::nullopt, "PID Not handled \"$0060\""},
        {0x00FF, Direction::Get, std::nullopt, "PID Not handled \"$00FF\""},
        {0xFFE0, Direction::Get, std::nullopt, "PID Not handled \"$FFE0\""},
        {0x7FE5, Direction::Set, std::nullopt, "PID Not handled \"$7FE5\""},
        {0x7FE5, Direction::Get, std::nullopt,
         "No parameter passed\r\nExpecting parameter type \"\""},
        {0x00F0, Direction::Set, Value::Long(1),
         "Parameter type \"Long\" passed\r\nExpecting parameter type \"Integer\""},
        // Directions E1.20 does not allow.
        {0x0020, Direction::Get, Value::Byte(2), "PID Not handled \"$0020\""},
        {0x0202, Direction::Get, Value::Byte(1), "PID Not handled \"$0202\""},
        {0x1001, Direction::Get, std::nullopt, "PID Not handled \"$1001\""},
        {0x0081, Direction::Set, Value::String("x"), "PID Not handled \"$0081\""},
    };
    for (const auto& c : cases) {
        const auto [number, text] = Failure([&] { Prepare(c.direction, c.pid, "X", c.value); });
        EXPECT_EQ(number, ErrSYS_Local) << c.pid;
        EXPECT_EQ(text, c.text) << c.pid;
    }
}

// Positive Integers are two bytes, high byte first, so 511 becomes 01 FF. Longs are four bytes,
// high byte first. Booleans are one byte, 1 or 0. Strings keep their bytes unchanged, and an empty
// string gives no data. A Date becomes the year as two bytes followed by month, day, hour, minute
// and second, one byte each.
TEST(RdmCodec, EncodesParameterData) {
    const QDateTime clock(QDate(2009, 3, 7), QTime(14, 5, 9));
    const struct {
        int32_t pid;
        Direction direction;
        Value value;
        QByteArray data;
    } cases[] = {
        {0x0031, Direction::Get, Value::Integer(-32767), B({0x80, 0x00})},
        {0x0031, Direction::Get, Value::Integer(-1), B({0xFF, 0xFE})},
        {0x0031, Direction::Get, Value::Integer(0x1234), B({0x12, 0x34})},
        {0x00F0, Direction::Set, Value::Integer(511), B({0x01, 0xFF})},
        {0x0603, Direction::Set, Value::Date(clock), B({0x07, 0xD9, 3, 7, 0x0E, 5, 9})},
        {0x0401, Direction::Set, Value::Long(0x01020304), B({1, 2, 3, 4})},
        {0x1000, Direction::Set, Value::Boolean(true), B({1})},
        {0x1000, Direction::Set, Value::Boolean(false), B({0})},
        {0x00E0, Direction::Set, Value::Byte(200), B({200})},
        {0x0082, Direction::Set, Value::String("Stage\xFF"), QByteArray("Stage\xFF")},
        {0x0082, Direction::Set, Value::String(""), QByteArray()},
        {0x0060, Direction::Get, Value(), QByteArray()},
        {0x8001, Direction::Get, Value::String(B({0, 7})), B({0, 7})},
    };
    for (const auto& c : cases) {
        const Request r = Prepare(c.direction, c.pid, "X", c.value);
        // Dump puts the bytes actually produced into the failure output, for comparison with the
        // row.
        EXPECT_EQ(r.data, c.data) << c.pid << " " << Dump(r.data).toStdString();
    }
}

// The Value constructors check their own ranges: Byte rejects 256 and -1, and Integer rejects
// 32768. Prepare also rejects negative values for the 0x00F0 Integer SET and the 0x0401 Long SET.
TEST(RdmCodec, ValuesOutOfRangeOverflow) {
    EXPECT_EQ(Raised([] { Value::Byte(256); }), kErrOverflow);
    EXPECT_EQ(Raised([] { Value::Byte(-1); }), kErrOverflow);
    EXPECT_EQ(Raised([] { Value::Integer(32768); }), kErrOverflow);
    EXPECT_EQ(Raised([] { Prepare(Direction::Set, 0x00F0, "X", Value::Integer(-1)); }),
              kErrOverflow);
    EXPECT_EQ(Raised([] { Prepare(Direction::Set, 0x0401, "X", Value::Long(-5)); }), kErrOverflow);
}

// Encode and Decode each raise their own text for a type they cannot handle in a direction. An
// Unnamed SET parameter is reported with the PID name passed in. Prepare reports the unnamed SET
// result of 0x0030 in r.result, which Decode then rejects.
TEST(RdmCodec, TypesOutsideTheirDirection) {
    EXPECT_EQ(Failure([] { Encode(Direction::Get, ValueType::Long, Value::Long(1), "X"); }).second,
              "Parameter Type \"Long\" not handled");
    EXPECT_EQ(
        Failure([] { Encode(Direction::Set, ValueType::Unnamed, Value(), "LAMP_HOURS"); }).second,
        "Data type \"\" for PID \"LAMP_HOURS\" Not handled");
    EXPECT_EQ(Failure([] {
                  Decode(Direction::Set, ValueType::Long, B({0, 0, 0, 1}));
              }).second,
              "Type \"Long\" conversion, not handled");
    // STATUS_MESSAGES as a SET names no result type.
    const Request r = Prepare(Direction::Set, 0x0030, "STATUS_MESSAGES", Value::Byte(0));
    EXPECT_EQ(Failure([&] { Decode(Direction::Set, r.result, {}); }).second,
              "Type \"\" conversion, not handled");
}

// Integer results decode as unsigned 16-bit values and come back as Long, so FF FF gives 65535.
// Long results are signed 32-bit, so FF FF FF FE gives -2. A Boolean byte of 2 reads as true, and
// String keeps zero and high bytes.
TEST(RdmCodec, DecodesResponseData) {
    const struct {
        ValueType result;
        QByteArray data;
        Value value;
    } cases[] = {
        {ValueType::Integer, B({0x01, 0xFF}), Value::Long(511)},
        {ValueType::Integer, B({0xFF, 0xFF}), Value::Long(65535)},
        {ValueType::Long, B({0xFF, 0xFF, 0xFF, 0xFE}), Value::Long(-2)},
        {ValueType::Long, B({0x00, 0x01, 0x00, 0x00}), Value::Long(65536)},
        {ValueType::Byte, B({0x80}), Value::Byte(128)},
        {ValueType::Boolean, B({0x02}), Value::Boolean(true)},
        {ValueType::Boolean, B({0x00}), Value::Boolean(false)},
        {ValueType::String, B({}), Value::String("")},
        {ValueType::String, B({'a', 0, 0xFF}), Value::String(B({'a', 0, 0xFF}))},
        {ValueType::Void, B({}), Value()},
        {ValueType::Date, B({0x07, 0xD9, 3, 7, 0x0E, 5, 9}),
         Value::Date(QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9)))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(Direction::Get, c.result, c.data), c.value)
            << TypeName(c.result).toStdString() << " " << Dump(c.data).toStdString();
    }
}

// The Integer, Byte and Long rows test lengths shorter and longer than each type's width. Each
// text lists the received bytes as space-separated uppercase hex after a CRLF. For the Date rows
// only the number is checked: a short buffer, month 13 or hour 24 each give the response-format
// error.
TEST(RdmCodec, RejectsResponsesOfTheWrongLength) {
    const struct {
        ValueType result;
        QByteArray data;
        int32_t number;
        const char* text;
    } cases[] = {
        {ValueType::Integer, B({0x01, 0xFF, 0x00}), ErrSYS_Local,
         "Invalid data returned from call\r\n01 FF 00"},
        {ValueType::Integer, B({0x01}), ErrSYS_Local, "Invalid data returned from call\r\n01"},
        {ValueType::Byte, B({}), ErrSYS_Local, "Invalid data returned from call\r\n"},
        {ValueType::Long, B({1, 2, 3}), ErrSYS_Local,
         "Invalid data returned from call\r\n01 02 03"},
        {ValueType::Boolean, B({}), ErrSYS_Local, "Unexpected data returned from call\r\n"},
        {ValueType::Boolean, B({1, 1}), ErrSYS_Local,
         "Unexpected data returned from call\r\n01 01"},
        {ValueType::Void, B({0xAB}), ErrSYS_Local, "No response data was expected in call\r\nAB"},
        {ValueType::Date, B({0x07, 0xD9, 3, 7, 0x0E, 5}), ErrRDM_Response_Format, nullptr},
        {ValueType::Date, B({0x07, 0xD9, 13, 7, 0x0E, 5, 9}), ErrRDM_Response_Format, nullptr},
        {ValueType::Date, B({0x07, 0xD9, 3, 7, 24, 5, 9}), ErrRDM_Response_Format, nullptr},
    };
    for (const auto& c : cases) {
        const auto [number, text] = Failure([&] { Decode(Direction::Get, c.result, c.data); });
        EXPECT_EQ(number, c.number) << Dump(c.data).toStdString();
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
    }
}

// typeName reports each tag. toInt reads Integer and Boolean values, but a String, like toBytes on
// Void, raises a type mismatch. Values with different tags compare unequal even when they hold the
// same number.
TEST(RdmValue, TagsAndReadings) {
    EXPECT_EQ(Value().typeName(), "Void");
    EXPECT_EQ(Value::Byte(1).typeName(), "Byte");
    EXPECT_EQ(Value::Integer(1).typeName(), "Integer");
    EXPECT_EQ(Value::Long(1).typeName(), "Long");
    EXPECT_EQ(Value::String("a").typeName(), "String");
    EXPECT_EQ(Value::Boolean(true).typeName(), "Boolean");
    EXPECT_EQ(Value::Date(QDateTime::currentDateTime()).typeName(), "Date");
    EXPECT_EQ(Value::Integer(-5).toInt(), -5);
    EXPECT_EQ(Value::Boolean(true).toInt(), 1);
    EXPECT_EQ(Raised([] { Value::String("a").toInt(); }), kErrTypeMismatch);
    EXPECT_EQ(Raised([] { Value().toBytes(); }), kErrTypeMismatch);
    EXPECT_NE(Value::Byte(1), Value::Integer(1));
}

// What a fixture writes in a label or a description reaches the windows as characters:
// padding ends it, control characters are seen, and a text longer than a fixture's text
// may be is cut.
TEST(RdmCodec, DeviceTexts) {
    struct Row {
        QByteArray sent;
        QString shown;
    };
    const QString thirtyTwo(32, QLatin1Char('a'));
    // Text stops at the first zero byte, so a leading zero gives an empty text. Control characters
    // become visible picture symbols, 0xE9 becomes é, and 0x85 becomes U+FFFD. Thirty-two
    // characters pass whole, while 200 are cut to 32 followed by an ellipsis.
    const Row rows[] = {
        {"Stage left spot", "Stage left spot"},
        {QByteArray("Spot\0\0\0junk", 12), "Spot"},
        {QByteArray("\0Spot", 5), ""},
        {"<a href=x>y</a>", "<a href=x>y</a>"},
        {"a\tb\r\n\x1b[2J\x7f", QStringLiteral("a\u2409b\u240D\u240A\u241B[2J\u2421")},
        {"Caf\xe9 \x85", QStringLiteral("Caf\u00E9 \uFFFD")},
        {QByteArray(32, 'a'), thirtyTwo},
        {QByteArray(200, 'a'), thirtyTwo + QChar(0x2026)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sent.toStdString());
        EXPECT_EQ(DeviceText(row.sent), row.shown);
    }
}

// Words reads 16-bit words high byte first and drops a trailing odd byte. Word at offset 4 gives 0
// when fewer than two bytes remain there, as with the five-byte row.
TEST(RdmCodec, WordListsReadWholeFieldsOnly) {
    const struct {
        QByteArray data;
        std::vector<int> words;
        int third;  // the field at offset 4
    } cases[] = {
        {{}, {}, 0},
        {B({0x00}), {}, 0},
        {B({0x00, 0x60, 0x80}), {0x0060}, 0},
        {B({0x00, 0x60, 0x80, 0x01, 0xFF, 0xDF}), {0x0060, 0x8001, 0xFFDF}, 0xFFDF},
        {B({0x00, 0x60, 0x80, 0x01, 0xFF}), {0x0060, 0x8001}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Words(c.data), c.words) << Dump(c.data).toStdString();
        EXPECT_EQ(Word(c.data, 4), c.third) << Dump(c.data).toStdString();
    }
}

}  // namespace
}  // namespace qel::Rdm
