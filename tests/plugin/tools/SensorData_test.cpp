/*
 * Checks the helpers that turn raw sensor codes and figures into text and numbers, and the axis
 * ranges built from a sensor's span. Unit and prefix codes map to a unit name plus a power-of-ten
 * exponent. ScaledFigure applies that exponent to a raw figure, and SensorStr prints the result.
 * ParseSensorDefinition and ParseSensorValue read the byte layouts of a definition and a reading,
 * and raise ErrRDM_Response_Format on short data. CFG_Ranges is checked with exact double
 * comparisons, because its scale ends are accumulated step by step and the expected bounds follow
 * the same rounding.
 */
#include "tools/SensorData.h"
#include "core/ErrTrap.h"
#include "core/PluginError.h"
#include "support/GTestQt.h"
#include "support/Raised.h"
#include "tools/CFG_Ranges.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel {
namespace {

using ErrTrap::ErrRDM_Response_Format;

// Builds a byte array from integer codes. The char cast keeps each code's low eight bits, so
// fixtures can be written as 0xFF and the like.
QByteArray Bytes(std::initializer_list<int> bytes) {
    QByteArray b;
    for (int v : bytes)
        b.append(static_cast<char>(v));
    return b;
}

// Capital omega, U+03A9, the suffix that the resistance unit names carry.
const QString kOhm = QString(QChar(0x03A9));

// One row of the unit table: the unit and prefix codes fed to SensorScaleFor, and the name and
// exponent it must return.
struct UnitCase {
    int unit, prefix;
    QString name;
    int exponent;
};

TEST(SensorScaleTest, UnitNamesAndExponentsFollowThePrefixGroups) {
    // Name and exponent depend on unit and prefix together. Unit 2 with prefix 3 keeps the plain
    // name 'Volts' and puts the whole scale into exponent -3. Prefix 4 switches the name to 'mV'
    // and leaves only -1.
    const std::vector<UnitCase> cases = {
        {1, 0, QStringLiteral("°"), 0},
        {2, 3, QStringLiteral("Volts"), -3},
        {2, 4, QStringLiteral("mV"), -1},
        {10, 20, QStringLiteral("kW"), 1},
        {9, 5, QStringLiteral("m") + kOhm, -2},
        {9, 8, QStringLiteral("m") + kOhm, -5},
        {9, 24, QStringLiteral("M") + kOhm, 2},
        {9, 21, QStringLiteral("k") + kOhm, 2},
        {9, 0, QStringLiteral("Ohms"), 0},
        {1, 20, QStringLiteral("k°"), 1},
        {1, 5, QStringLiteral("°"), -5},  // no small temperature unit
        {3, 23, QStringLiteral("MV"), 1},
        {4, 7, QStringLiteral("mV"), -4},
        {5, 4, QStringLiteral("mA"), -1},
        {6, 7, QStringLiteral("nA"), -1},
        {7, 22, QStringLiteral("kA"), 3},
        {7, 1, QStringLiteral("Amps"), -1},
        {8, 25, QStringLiteral("MHz"), 3},
        {8, 6, QStringLiteral("Hz"), -6},
        {11, 9, QStringLiteral("mg"), -3},
        {11, 4, QStringLiteral("gram"), -1},
        {11, 21, QStringLiteral("tonne"), 2},
        {11, 24, QStringLiteral("Kt"), 2},
        {12, 8, QStringLiteral("nm"), -3},
        {12, 23, QStringLiteral("km"), 4},
        {19, 20, QStringLiteral("KJ"), 1},
        {21, 4, QStringLiteral("millisecond"), -1},
        {21, 9, QStringLiteral("nanosecond"), -3},
        {21, 20, QStringLiteral("second"), 4},
        {24, 6, QStringLiteral("mcd"), -3},
        {24, 23, QStringLiteral("cd"), 7},
        {0, 0, QStringLiteral("Not Specified"), 0},
        {13, 0, QStringLiteral("m²"), 0},
        {17, 2, QStringLiteral("m/s²"), -2},
        {15, 0, QStringLiteral("KG/m3"), 0},
        {28, 0, QStringLiteral("Byte"), 0},
        {29, 0, QStringLiteral("Not Defined (29)"), 0},
        {255, 17, QStringLiteral("Not Defined (255)"), 1},
        // Prefix codes between the groups, and beyond them.
        {2, 16, QStringLiteral("Volts"), -16},
        {2, 17, QStringLiteral("Volts"), 1},
        {2, 26, QStringLiteral("Volts"), 10},
        {2, 32, QStringLiteral("Volts"), 0},
    };
    // Each failure prints the unit and prefix codes, since the loop alone would not say which row
    // broke.
    for (const UnitCase& c : cases) {
        const SensorScale s = SensorScaleFor(c.unit, c.prefix);
        EXPECT_EQ(s.unitName, c.name) << c.unit << "/" << c.prefix;
        EXPECT_EQ(s.exponent, c.exponent) << c.unit << "/" << c.prefix;
    }
}

// Exact equality is intended. For example, 12345 at exponent -3 must give the very double that
// 12.345 denotes, and -32768 at exponent 10 shows that a negative figure with a large exponent
// must also come out exact.
TEST(SensorScaleTest, ScaledFiguresAreExact) {
    EXPECT_EQ(ScaledFigure(235, 0), 235.0);
    EXPECT_EQ(ScaledFigure(12345, -3), 12.345);
    EXPECT_EQ(ScaledFigure(125, -1), 12.5);
    EXPECT_EQ(ScaledFigure(7, 1), 70.0);
    EXPECT_EQ(ScaledFigure(-1, -2), -0.01);
    EXPECT_EQ(ScaledFigure(-32768, 10), -327680000000000.0);
}

// The fallback text prints the code in decimal, so 0x21 reads 'Not Defined (33)'. Codes in the gap
// below 0x7F, above it and below zero all fall back.
TEST(SensorNamesTest, TypeNames) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0x00, "SENS_TEMPERATURE"},  {0x01, "SENS_VOLTAGE"},       {0x09, "SENS_VOULUME"},
        {0x0C, "SENS_ACCELERATION"}, {0x20, "SENS_COUNTER_16BIT"}, {0x7F, "SENS_OTHER"},
        {0x21, "Not Defined (33)"},  {0x40, "Not Defined (64)"},   {0x7E, "Not Defined (126)"},
        {0x80, "Not Defined (128)"}, {-1, "Not Defined (-1)"}};
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(SensorTypeName(code), QString::fromUtf8(name)) << code;
    }
}

// Unit codes 22 and 23 share one description. Code 29 and negative codes fall back to the numbered
// 'Not Defined' text.
TEST(SensorNamesTest, UnitDescriptions) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "Not Specified"},       {1, "Temperature"}, {4, "AC RMS Voltage"},
        {17, "Accelleration"},      {22, "Angle"},      {23, "Angle"},
        {24, "Luminous Intensity"}, {28, "Data Size"},  {29, "Not Defined (29)"},
        {-3, "Not Defined (-3)"}};
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(SensorUnitDesc(code), QString::fromUtf8(name)) << code;
    }
}

// Prefixes 1, 2 and 3 fix the number of decimals to that count, padding 12.3 to '12.300' and 7 to
// '7.0'. Any other prefix gives the shortest form: '1e-07' for 1e-7, and plain digits for large
// whole values.
TEST(SensorStrTest, FixedDecimalsForThreePrefixesShortestOtherwise) {
    const std::vector<std::tuple<double, int, const char*>> cases = {
        {12.345, 3, "12.345"},
        {12.3, 3, "12.300"},
        {0.5, 1, "0.5"},
        {-0.25, 2, "-0.25"},
        {7, 1, "7.0"},
        {235, 0, "235"},
        {12.5, 4, "12.5"},
        {70, 20, "70"},
        {0.1, 0, "0.1"},
        {-0.01, 5, "-0.01"},
        {0, 7, "0"},
        {1e6, 0, "1000000"},
        {327670000000000.0, 26, "327670000000000"},
        {1e-7, 7, "1e-07"}};
    for (const auto& [value, prefix, text] : cases) {
        EXPECT_EQ(SensorStr(value, prefix), QString::fromLatin1(text)) << value << "/" << prefix;
    }
}

TEST(SensorDefinitionTest, FieldsAndDescription) {
    // Thirteen fixed bytes come before the text: number, type, unit and prefix at one byte each.
    // Then come four signed big-endian 16-bit figures (0xFFFF is -1, 0x012C is 300, 0x00CF is 207,
    // 0x00FD is 253) and a flag byte, here 0x03, which sets both recorder and hasDelta.
    const QByteArray data = Bytes({2, 0x01, 4, 3, 0xFF, 0xFF, 0x01, 0x2C, 0x00, 0xCF, 0x00, 0xFD,
                                   0x03, 'L', 'a', 'm', 'p', 0});
    const SensorDefinition d = ParseSensorDefinition(data, "Def");
    EXPECT_EQ(d.number, 2);
    EXPECT_EQ(d.type, 1);
    EXPECT_EQ(d.unit, 4);
    EXPECT_EQ(d.prefix, 3);
    EXPECT_EQ(d.rangeMin, -1);
    EXPECT_EQ(d.rangeMax, 300);
    EXPECT_EQ(d.normalMin, 207);
    EXPECT_EQ(d.normalMax, 253);
    EXPECT_TRUE(d.recorder);
    EXPECT_TRUE(d.hasDelta);
    EXPECT_EQ(d.description, QStringLiteral("Lamp"));
}

TEST(SensorDefinitionTest, DescriptionEnds) {
    // Thirteen zero bytes are the shortest accepted definition, so whatever follows them is the
    // description alone.
    const QByteArray fixed(13, '\0');
    // The bytes 0xB0 and 0xFF come back as the same code points, so the description is read as
    // Latin-1.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {fixed, QString()},
        {fixed + QByteArray("Fan", 3), QStringLiteral("Fan")},
        {fixed + QByteArray("Fan\0", 4), QStringLiteral("Fan")},
        // Only one final code 0 goes; one inside the text stays.
        {fixed + QByteArray("Fan\0\0", 5), QStringLiteral("Fan") + QChar(0)},
        {fixed + QByteArray("F\0n", 3), QStringLiteral("F") + QChar(0) + QStringLiteral("n")},
        {fixed + QByteArray("\xB0\xFF", 2), QString(QChar(0xB0)) + QChar(0xFF)},
    };
    for (const auto& [data, description] : cases) {
        EXPECT_EQ(ParseSensorDefinition(data, "D").description, description) << data.toHex().data();
    }
    // In the flag byte 0xFD only bit 1 is clear, and hasDelta comes out false while recorder stays
    // true.
    const SensorDefinition bits =
        ParseSensorDefinition(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD}), "D");
    EXPECT_TRUE(bits.recorder);
    EXPECT_FALSE(bits.hasDelta);
}

TEST(SensorDefinitionTest, ShortDataIsAFormatErrorNamingItsSource) {
    // Every length below the thirteen fixed bytes is refused, 12 included, whatever the bytes
    // hold.
    for (int length : {0, 1, 4, 12}) {
        // test::Raised hands back the PluginError it caught through this optional, so the source
        // name given to the parser can be checked on it.
        std::optional<PluginError> caught;
        EXPECT_EQ(test::Raised(
                      [&] { ParseSensorDefinition(QByteArray(length, '\1'), "Sensor Definition"); },
                      &caught),
                  ErrRDM_Response_Format)
            << length;
        // The guard keeps a run that caught nothing from dereferencing an empty optional; the
        // expectation above already reports that case.
        if (caught) {
            EXPECT_EQ(caught->source(), QStringLiteral("Sensor Definition"));
        }
    }
}

TEST(SensorValueTest, FiguresAreSignedAndShortDataIsRefused) {
    // The reading is nine bytes: the sensor number, then present, lowest, highest and recorded as
    // signed big-endian 16-bit figures. Here 0x8000 gives -32768, 0x7FFF gives 32767, and the
    // tenth byte 0x55 is left over without error.
    const SensorReading r =
        ParseSensorValue(Bytes({3, 0xFF, 0xFF, 0x80, 0x00, 0x7F, 0xFF, 0x00, 0xEB, 0x55}), "V");
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.present, -1);
    EXPECT_EQ(r.lowest, -32768);
    EXPECT_EQ(r.highest, 32767);
    EXPECT_EQ(r.recorded, 235);
    // Lengths up to 8 fall short of the nine bytes and must raise the format error.
    for (int length : {0, 1, 8}) {
        EXPECT_EQ(test::Raised([&] { ParseSensorValue(QByteArray(length, '\0'), "V"); }),
                  ErrRDM_Response_Format)
            << length;
    }
}

// Expected outcome of Initialise for one min..max span: the step, the two scale ends and the
// number of intervals.
struct RangeCase {
    double min, max;
    double delta, scaleMin, scaleMax;
    int intervals;
};

TEST(CFG_RangesTest, ScalesWalkInDoubles) {
    // Ends that are not whole numbers are written as repeated sums of the step, so they equal the
    // accumulated doubles bit for bit. For example, -5..-2 with step 0.4 runs from thirteen steps
    // below zero to four steps below zero, which is nine intervals.
    const std::vector<RangeCase> cases = {
        {0, 100, 10, 0, 100, 10},
        {3, 47, 5, 0, 50, 10},
        {20, 30, 1, 19, 30, 11},
        {0, 0.6, 0.1, 0, 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1, 6},
        {-40, 125, 20, -40, 140, 9},
        {0, 255, 40, 0, 280, 7},
        {-5, -2, 0.4, -0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4 - 0.4,
         -0.4 - 0.4 - 0.4 - 0.4, 9},
        // A negative max that is a multiple ends one step above it.
        {-10, -4, 1, -10, -3, 7},
    };
    for (const RangeCase& c : cases) {
        CFG_Ranges r;
        r.Initialise(c.min, c.max);
        EXPECT_EQ(r.Delta(), c.delta) << c.min << ".." << c.max;
        EXPECT_EQ(r.ScaleMin(), c.scaleMin) << c.min << ".." << c.max;
        EXPECT_EQ(r.ScaleMax(), c.scaleMax) << c.min << ".." << c.max;
        EXPECT_EQ(r.Intervals(), c.intervals) << c.min << ".." << c.max;
    }
}

TEST(CFG_RangesTest, TenTenthsFallShortOfOne) {
    CFG_Ranges r;
    r.Initialise(0, 1);
    EXPECT_EQ(r.Delta(), 0.1);
    // The sum of ten 0.1 steps stays below 1.0, so an eleventh step is needed and ScaleMax lands
    // on that sum plus 0.1 rather than on 1.0.
    double ten = 0;
    for (int i = 0; i < 10; ++i)
        ten += 0.1;
    ASSERT_LT(ten, 1.0);
    EXPECT_EQ(r.Intervals(), 11);
    EXPECT_EQ(r.ScaleMax(), ten + 0.1);
    EXPECT_NEAR(r.ScaleMax(), 1.1, 1e-12);
}

TEST(CFG_RangesTest, ZeroUntilInitialised) {
    // A range that has not been initialised reports zero for every value, which is an empty scale
    // with no intervals.
    const CFG_Ranges r;
    EXPECT_EQ(r.Intervals(), 0);
    EXPECT_EQ(r.Delta(), 0);
    EXPECT_EQ(r.ScaleMin(), 0);
    EXPECT_EQ(r.ScaleMax(), 0);
}

TEST(CFG_RangesTest, RangesThatCannotBeDrawnOverflow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each pair must raise kErrOverflow instead of yielding a scale. The pairs cover an empty
    // span, a reversed span, a NaN or infinite end, a span whose width exceeds the largest double,
    // and spans far from zero relative to their width.
    const std::vector<std::pair<double, double>> cases = {
        {5, 5},
        {5, 4},
        {0, nan},
        {nan, 1},
        {-inf, 0},
        {0, inf},
        {-1e308, 1e308},
        // Far from zero against the span: a walk of a thousand million steps.
        {1e9, 1e9 + 1},
        {-1e9 - 1, -1e9}};
    for (const auto& [min, max] : cases) {
        CFG_Ranges r;
        EXPECT_EQ(test::Raised([&] { r.Initialise(min, max); }), kErrOverflow)
            << min << ".." << max;
    }
}

}  // namespace
}  // namespace qel
