// The typed values that cross an RDM parameter call: a tag ("Void", "Byte", "Integer",
// "Long", "String", "Boolean", "Date") and the value it holds. Void is the empty value.
// Callers compare values by their tag name, so the names are the contract.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>

namespace qel::Rdm {

// Unnamed is the type of a catalogue row that names none (its name is empty): every
// value fails the argument check against it.
enum class ValueType { Void, Byte, Integer, Long, String, Boolean, Date, Unnamed };

// "Void", "Byte", ..., "" for Unnamed.
QString TypeName(ValueType type);

class Value {
  public:
    Value() = default;  // Void
    // Out of range fails with the overflow error (6), as a conversion does.
    static Value Byte(int v);     // 0..255
    static Value Integer(int v);  // -32768..32767
    static Value Long(int32_t v);
    static Value String(const QByteArray& bytes);  // one character per byte
    static Value Boolean(bool v);
    static Value Date(const QDateTime& v);

    ValueType type() const;
    QString typeName() const { return TypeName(type()); }
    bool isVoid() const { return type() == ValueType::Void; }

    // Byte, Integer, Long and Boolean (True = 1) as a number; the type mismatch error (13)
    // for another tag.
    int32_t toInt() const;
    // String as its bytes; the type mismatch error for another tag.
    QByteArray toBytes() const;
    // Boolean, or a number other than 0; the type mismatch error for another tag.
    bool toBool() const;
    // Date; the type mismatch error for another tag.
    QDateTime toDate() const;

    bool operator==(const Value&) const = default;

  private:
    struct Void {
        bool operator==(const Void&) const = default;
    };
    struct ByteValue {
        uint8_t v;
        bool operator==(const ByteValue&) const = default;
    };
    struct IntegerValue {
        int16_t v;
        bool operator==(const IntegerValue&) const = default;
    };
    struct LongValue {
        int32_t v;
        bool operator==(const LongValue&) const = default;
    };
    std::variant<Void, ByteValue, IntegerValue, LongValue, QByteArray, bool, QDateTime> v_;
};

}  // namespace qel::Rdm
