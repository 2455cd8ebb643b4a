/*
 * Turns typed values into RDM parameter bytes and back, using the conversion the catalogue gives
 * for each PID and direction. Prepare is the entry point for a call. It rejects refused PIDs, runs
 * CheckArgument against the parameter type, and encodes. It returns the bytes together with the
 * result type, which the caller later passes to Decode with the response data. Multi-byte fields
 * are high byte first throughout. Word, Words, DeviceText and Dump read or show raw parameter
 * data.
 */
#include "rdm/RdmCodec.h"

#include "core/ErrTrap.h"
#include "core/PluginError.h"
#include "core/StrFormat.h"
#include "core/Text.h"

#include <QDate>
#include <QTime>

namespace qel::Rdm {

using namespace ErrTrap;

namespace {

// The line break between the two halves of each two-line error text.
const QString kCrLf = QStringLiteral("\r\n");

// Appends the low 16 bits of v, high byte first, so 0x1234 gives bytes 12 34. Higher bits are
// dropped, which is why Encode's Long case passes the high half separately.
void AppendWord(QByteArray& out, uint32_t v) {
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

// Reads byte i as 0..255 instead of a possibly negative char. It does no bounds check, so each
// caller checks the data size first.
int U8(const QByteArray& data, int i) {
    return static_cast<uint8_t>(data[i]);
}

}  // namespace

int Word(const QByteArray& data, qsizetype offset) {
    // With 3 bytes, offset 1 reads bytes 1 and 2, while offset 2 would need a fourth byte and so
    // gives 0.
    if (offset < 0 || offset + 1 >= data.size()) return 0;
    return static_cast<uint8_t>(data[offset]) * 256 + static_cast<uint8_t>(data[offset + 1]);
}

std::vector<int> Words(const QByteArray& data) {
    std::vector<int> words;
    words.reserve(data.size() / 2);
    // Steps two bytes at a time while a whole pair remains, so 5 bytes give 2 words and the fifth
    // byte is ignored.
    for (qsizetype at = 0; at + 1 < data.size(); at += 2)
        words.push_back(Word(data, at));
    return words;
}

QString DeviceText(const QByteArray& bytes) {
    // With no zero byte the whole array is the text; with one, only what precedes it, so "AB\0CD"
    // shows as "AB".
    const qsizetype end = bytes.indexOf('\0');
    return ShownText(QString::fromLatin1(end < 0 ? bytes : bytes.left(end)), kDeviceTextLimit);
}

QString Dump(const QByteArray& data) {
    return HexString(data, QStringLiteral(" "));
}

// Compares type names, with nothing passed standing for Void, so a missing argument matches a Void
// parameter and returns quietly. Unnamed never returns, because no value satisfies it. Otherwise
// the first matching text below is raised: nothing passed, something passed where nothing is
// expected, or the wrong type.
void CheckArgument(const std::optional<Value>& value, ValueType parameter) {
    const bool passed = value.has_value() && !value->isVoid();
    const QString actual = passed ? value->typeName() : TypeName(ValueType::Void);
    const QString expected = TypeName(parameter);
    if (actual == expected && parameter != ValueType::Unnamed) return;
    if (!passed) {
        LocalError(QStringLiteral("No parameter passed") + kCrLf +
                   QStringLiteral("Expecting parameter type ") + Quote(expected));
    }
    if (parameter == ValueType::Void) {
        LocalError(QStringLiteral("Parameter type ") + Quote(actual) + QStringLiteral(" passed") +
                   kCrLf + QStringLiteral("No parameter expected"));
    }
    LocalError(QStringLiteral("Parameter type ") + Quote(actual) + QStringLiteral(" passed") +
               kCrLf + QStringLiteral("Expecting parameter type ") + Quote(expected));
}

// Each accepted case returns from inside the switch. Long and Date break out only in the GET
// direction, and Unnamed always does; these reach one of the two error texts after the switch,
// chosen by direction.
QByteArray Encode(Direction direction, ValueType parameter, const Value& value,
                  const QString& description) {
    const bool get = direction == Direction::Get;
    QByteArray out;
    switch (parameter) {
        case ValueType::Void:
            return out;
        case ValueType::Boolean:
            out.append(static_cast<char>(value.toBool() ? 1 : 0));
            return out;
        case ValueType::Byte:
            // Only the low 8 bits of the integer survive the conversion to char.
            out.append(static_cast<char>(value.toInt()));
            return out;
        case ValueType::Integer: {
            int32_t v = value.toInt();
            // 65535, not 65536: the status-message model pairs its IDs with this.
            if (get && v < 0) v += 65535;
            // A value still negative here cannot be sent. -1 in a GET goes out as 65534 (FF FE),
            // while -70000 still fails, and any negative SET fails.
            if (v < 0) throw RunTimeError(kErrOverflow);
            AppendWord(out, static_cast<uint32_t>(v));
            return out;
        }
        case ValueType::Long: {
            if (get) break;
            const int32_t v = value.toInt();
            if (v < 0) throw RunTimeError(kErrOverflow);
            // Four bytes, high word first: 70000 (0x00011170) goes out as 00 01 11 70.
            AppendWord(out, static_cast<uint32_t>(v) >> 16);
            AppendWord(out, static_cast<uint32_t>(v));
            return out;
        }
        case ValueType::String:
            return value.toBytes();
        case ValueType::Date: {
            if (get) break;
            const QDateTime when = value.toDate();
            if (!when.isValid()) throw RunTimeError(kErrOverflow);
            const QDate d = when.date();
            const QTime t = when.time();
            // The year must fit its two-byte field; the other five parts take one byte each,
            // giving seven bytes in all.
            if (d.year() < 0 || d.year() > 0xFFFF) throw RunTimeError(kErrOverflow);
            AppendWord(out, static_cast<uint32_t>(d.year()));
            for (int part : {d.month(), d.day(), t.hour(), t.minute(), t.second()})
                out.append(static_cast<char>(part));
            return out;
        }
        case ValueType::Unnamed:
            break;
    }
    if (get) {
        LocalError(QStringLiteral("Parameter Type ") + Quote(TypeName(parameter)) +
                   QStringLiteral(" not handled"));
    }
    LocalError(QStringLiteral("Data type ") + Quote(TypeName(parameter)) +
               QStringLiteral(" for PID ") + Quote(description) + QStringLiteral(" Not handled"));
}

// Each result type demands an exact response length, so a short or padded answer is an error
// rather than a partial value. Long and Date decode only for GET; otherwise they reach the closing
// "conversion, not handled" text, as Unnamed always does.
Value Decode(Direction direction, ValueType result, const QByteArray& data) {
    const bool get = direction == Direction::Get;
    const auto invalid = [&] {
        LocalError(QStringLiteral("Invalid data returned from call") + kCrLf + Dump(data));
    };
    switch (result) {
        case ValueType::Void:
            if (!data.isEmpty()) {
                LocalError(QStringLiteral("No response data was expected in call") + kCrLf +
                           Dump(data));
            }
            return Value();
        case ValueType::Boolean:
            if (data.size() != 1) {
                LocalError(QStringLiteral("Unexpected data returned from call") + kCrLf +
                           Dump(data));
            }
            // Any nonzero byte reads as true.
            return Value::Boolean(data[0] != 0);
        case ValueType::Byte:
            if (data.size() != 1) invalid();
            return Value::Byte(U8(data, 0));
        case ValueType::Integer:
            // Unsigned 0..65535, which only a 32-bit value holds.
            if (data.size() != 2) invalid();
            return Value::Long(U8(data, 0) * 256 + U8(data, 1));
        case ValueType::Long:
            if (!get) break;
            if (data.size() != 4) invalid();
            // The bytes are joined as unsigned and then read as signed, so FF FF FF FE decodes to
            // -2.
            return Value::Long(static_cast<int32_t>((static_cast<uint32_t>(U8(data, 0)) << 24) |
                                                    (U8(data, 1) << 16) | (U8(data, 2) << 8) |
                                                    U8(data, 3)));
        case ValueType::String:
            return Value::String(data);
        case ValueType::Date: {
            if (!get) break;
            // A Date of the wrong length raises the response-format error, not a local error like
            // the other length checks.
            if (data.size() != 7) ErrRaise(ErrRDM_Response_Format);
            const QDate d(U8(data, 0) * 256 + U8(data, 1), U8(data, 2), U8(data, 3));
            const QTime t(U8(data, 4), U8(data, 5), U8(data, 6));
            // A calendar the device got wrong is a malformed answer, not a date.
            if (!d.isValid() || !t.isValid()) ErrRaise(ErrRDM_Response_Format);
            return Value::Date(QDateTime(d, t));
        }
        case ValueType::Unnamed:
            break;
    }
    LocalError(QStringLiteral("Type ") + Quote(TypeName(result)) +
               QStringLiteral(" conversion, not handled"));
}

// The refusal is checked before the argument, and the argument before encoding, so Encode only
// sees a value whose type already matches. When nothing is passed, it encodes an empty Value,
// which only a Void parameter accepts.
Request Prepare(Direction direction, int32_t pid, const QString& description,
                const std::optional<Value>& value) {
    const Conversion c = ConversionOf(pid, direction);
    if (c.refused) {
        LocalError(QStringLiteral("PID Not handled \"") + PidHex(pid) + QLatin1Char('"'));
    }
    CheckArgument(value, c.parameter);
    return {Encode(direction, c.parameter, value.value_or(Value()), description), c.result};
}

}  // namespace qel::Rdm
