/*
 * Turns the byte answers of SENSOR_DEFINITION and SENSOR_VALUE into structs, reading fields at
 * fixed one-based positions. SensorScaleFor maps a unit code and prefix code to a display unit
 * name and a power of ten, which ScaledFigure then applies to each raw 16-bit figure. The name
 * tables are function-local statics, built once on first use and only read after that.
 */
#include "tools/SensorData.h"

#include "core/ErrTrap.h"
#include "core/StrFormat.h"

#include <charconv>
#include <cmath>
#include <map>

namespace qel {

namespace {

// Code 0x09 keeps the name the system has always shown for it.
const std::map<int, QString>& SensorTypeNames() {
    // The included table fills the map first, so the assignment below replaces whatever it gave
    // code 0x09.
    static const std::map<int, QString> names = [] {
        std::map<int, QString> table = {
#include "SensorTypeTable.inc"
        };
        table[0x09] = QStringLiteral("SENS_VOULUME");
        return table;
    }();
    return names;
}

// The code is shown in decimal, so 29 gives "Not Defined (29)".
QString NotDefined(int code) {
    return QStringLiteral("Not Defined (%1)").arg(code);
}

// Positions count from 1, so position 13 of a 13-byte answer reads data[12]; a position past the
// end reads as 0.
uint8_t ByteAt(const QByteArray& data, int position) {
    return position <= data.size() ? static_cast<uint8_t>(data[position - 1]) : 0;
}

// Word16's result is cast to int16_t, so a word of 0xFFFF becomes -1.
int16_t Signed16(const QByteArray& data, int position) {
    return static_cast<int16_t>(Word16(data, position, true));
}

// The size group of a prefix: -2, -1 for the smaller prefixes, +1, +2 for the larger.
int SizeGroup(int prefix) {
    // Every other prefix, including 1 to 3 and 10 to 19, is group 0 and keeps the plain unit name.
    if (prefix >= 4 && prefix <= 6) return -1;
    if (prefix >= 7 && prefix <= 9) return -2;
    if (prefix >= 20 && prefix <= 22) return 1;
    if (prefix >= 23 && prefix <= 25) return 2;
    return 0;
}

// A display name and the number added to the exponent when that name is used.
struct Choice {
    const char16_t* name;
    int adjust;
};

// The units whose display name follows the size group: names and adjustments for the
// groups +2, +1, -1, -2; a null name keeps the plain unit.
struct Scaled {
    // The name used for group 0 and for any group whose choice has a null name.
    const char16_t* plain;
    Choice groups[4];
};

// Keyed by the unit family: SensorScaleFor maps codes 3 and 4 to 2, and 6 and 7 to 5, before
// looking here.
const std::map<int, Scaled>& ScaledUnits() {
    static const std::map<int, Scaled> units = {
        {1, {u"°", {{u"k°", -3}, {u"k°", -3}, {nullptr, 0}, {nullptr, 0}}}},
        {2, {u"Volts", {{u"MV", -6}, {u"kV", -3}, {u"mV", 3}, {u"mV", 3}}}},
        {5, {u"Amps", {{u"MA", -6}, {u"kA", -3}, {u"mA", 3}, {u"nA", 6}}}},
        {8, {u"Hz", {{u"MHz", -6}, {u"kHz", -3}, {nullptr, 0}, {nullptr, 0}}}},
        {9, {u"Ohms", {{u"M\u03A9", -6}, {u"k\u03A9", -3}, {u"m\u03A9", 3}, {u"m\u03A9", 3}}}},
        {10, {u"Watts", {{u"MW", -6}, {u"kW", -3}, {u"mW", 3}, {u"mW", 3}}}},
        {11, {u"kg", {{u"Kt", -6}, {u"tonne", -3}, {u"gram", 3}, {u"mg", 6}}}},
        {12, {u"m", {{u"km", -3}, {u"km", -3}, {u"mm", 3}, {u"nm", 5}}}},
        {19, {u"Joule", {{u"MJ", -6}, {u"KJ", -3}, {nullptr, 0}, {nullptr, 0}}}},
        {21, {u"second", {{nullptr, 0}, {nullptr, 0}, {u"millisecond", 3}, {u"nanosecond", 6}}}},
        {24, {u"cd", {{nullptr, 0}, {nullptr, 0}, {u"mcd", 3}, {u"mcd", 3}}}},
    };
    return units;
}

// Units whose name is the same whatever the prefix; the exponent still follows the prefix.
const std::map<int, QString>& PlainUnits() {
    static const std::map<int, QString> units = {
        {0, QStringLiteral("Not Specified")},
        {13, QStringLiteral("m²")},
        {14, QStringLiteral("m3")},
        {15, QStringLiteral("KG/m3")},
        {16, QStringLiteral("m/s")},
        {17, QStringLiteral("m/s²")},
        {18, QStringLiteral("Newtons")},
        {20, QStringLiteral("pascal")},
        {22, QStringLiteral("°")},
        {23, QStringLiteral("radian")},
        {25, QStringLiteral("lm")},
        {26, QStringLiteral("lx")},
        {27, QStringLiteral("Ire")},
        {28, QStringLiteral("Byte")},
    };
    return units;
}

}  // namespace

SensorDefinition ParseSensorDefinition(const QByteArray& data, const QString& source) {
    if (data.size() < kSensorDefinitionFixedSize) {
        ErrTrap::ErrRaise(ErrTrap::ErrRDM_Response_Format, source);
    }
    SensorDefinition d;
    d.number = ByteAt(data, 1);
    d.type = ByteAt(data, 2);
    d.unit = ByteAt(data, 3);
    d.prefix = ByteAt(data, 4);
    d.rangeMin = Signed16(data, 5);
    d.rangeMax = Signed16(data, 7);
    d.normalMin = Signed16(data, 9);
    d.normalMax = Signed16(data, 11);
    // Bit 0 marks recorded-value support and bit 1 lowest and highest support, so a byte of 3 sets
    // both.
    const uint8_t support = ByteAt(data, 13);
    d.recorder = (support & 1) != 0;
    d.hasDelta = (support & 2) != 0;
    // The description starts at the fourteenth byte; only one final zero byte is dropped, so "AB"
    // and two zero bytes keep one.
    QByteArray text = data.mid(kSensorDefinitionFixedSize);
    if (text.endsWith('\0')) text.chop(1);
    d.description = QString::fromLatin1(text);
    return d;
}

// Sensor number at byte 1, then present, lowest, highest and recorded as words at bytes 2, 4, 6
// and 8.
SensorReading ParseSensorValue(const QByteArray& data, const QString& source) {
    if (data.size() < kSensorValueSize) {
        ErrTrap::ErrRaise(ErrTrap::ErrRDM_Response_Format, source);
    }
    SensorReading r;
    r.number = ByteAt(data, 1);
    r.present = Signed16(data, 2);
    r.lowest = Signed16(data, 4);
    r.highest = Signed16(data, 6);
    r.recorded = Signed16(data, 8);
    return r;
}

// Traced: unit 3 with prefix 20 gives exponent 4, family 2, group +1, column 1, so "kV" with
// exponent 4 - 3 = 1. Unit 2 with prefix 0 is group 0 and stays "Volts" with exponent 0.
SensorScale SensorScaleFor(int unit, int prefix) {
    SensorScale s;
    // Codes above 16 give positive powers and the rest negative ones: 19 gives 3, 3 gives -3.
    s.exponent = prefix > 16 ? prefix % 16 : -prefix;
    // Voltages and currents come in three kinds each, with one set of names.
    const int family = (unit >= 2 && unit <= 4) ? 2 : (unit >= 5 && unit <= 7) ? 5 : unit;
    if (const auto scaled = ScaledUnits().find(family); scaled != ScaledUnits().end()) {
        s.unitName = QString::fromUtf16(scaled->second.plain);
        const int group = SizeGroup(prefix);
        // Groups +2, +1, -1 and -2 select columns 0 to 3, the order of Scaled::groups; group 0
        // selects none.
        const int column = group == 2 ? 0 : group == 1 ? 1 : group == -1 ? 2 : group == -2 ? 3 : -1;
        // A null name leaves both the plain name and the prefix's exponent as they are; unit 1
        // with prefix 5 stays "°" with exponent -5.
        if (column >= 0 && scaled->second.groups[column].name) {
            s.unitName = QString::fromUtf16(scaled->second.groups[column].name);
            s.exponent += scaled->second.groups[column].adjust;
        }
    } else if (const auto plain = PlainUnits().find(unit); plain != PlainUnits().end()) {
        s.unitName = plain->second;
    } else {
        s.unitName = NotDefined(unit);
    }
    return s;
}

double ScaledFigure(int16_t raw, int exponent) {
    // Dividing by an exact power of ten keeps figures such as 12.345 exact, where
    // multiplying by the inexact 0.001 would not.
    if (exponent < 0) return raw / std::pow(10.0, -exponent);
    // A zero exponent returns raw unchanged; raw 12345 with exponent -3 divides by 1000 to give
    // 12.345.
    return raw * std::pow(10.0, exponent);
}

QString SensorTypeName(int type) {
    const auto it = SensorTypeNames().find(type);
    return it != SensorTypeNames().end() ? it->second : NotDefined(type);
}

// The array is indexed by unit code, 29 entries for codes 0 to 28; anything outside gives the "Not
// Defined" text.
QString SensorUnitDesc(int unit) {
    static const char* const names[] = {"Not Specified",
                                        "Temperature",
                                        "DC Voltage",
                                        "AC Peak Voltage",
                                        "AC RMS Voltage",
                                        "DC Current",
                                        "Peak Current",
                                        "RMS Current",
                                        "Frequency",
                                        "Resistance",
                                        "Power",
                                        "Mass",
                                        "Length",
                                        "Area",
                                        "Volume",
                                        "Density",
                                        "Velocity",
                                        "Accelleration",
                                        "Force",
                                        "Energy",
                                        "Pressure",
                                        "Duration",
                                        "Angle",
                                        "Angle",
                                        "Luminous Intensity",
                                        "Luminous Flux",
                                        "Illuminance",
                                        "Ire",
                                        "Data Size"};
    if (unit < 0 || unit >= static_cast<int>(std::size(names))) return NotDefined(unit);
    return QString::fromLatin1(names[unit]);
}

QString SensorStr(double value, int prefix) {
    // QString::number rounds to the given decimals: 12.3456 with prefix 2 reads "12.35".
    if (prefix >= 1 && prefix <= 3) return QString::number(value, 'f', prefix);
    // Shortest digits that read back as the same double; plain decimals over the range a
    // person reads without an exponent.
    const double magnitude = std::fabs(value);
    // Zero and magnitudes from 1e-4 up to 1e15 are written as fixed decimals; 0.00001 falls
    // outside and may come out as "1e-05".
    const bool plain = value == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
    char buffer[64];
    const auto end =
        plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the length comes from end.ptr.
    return QString::fromLatin1(buffer, end.ptr - buffer);
}

}  // namespace qel
