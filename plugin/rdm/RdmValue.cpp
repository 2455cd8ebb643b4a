/*
 * Implements the tagged Value. Each factory checks its range and stores one variant alternative,
 * and the tag is the variant's index. The to* accessors read back only the alternatives they
 * accept and raise the type mismatch error for the rest. Only toBool falls back to another
 * accessor.
 */
#include "rdm/RdmValue.h"

#include "core/PluginError.h"

namespace qel::Rdm {

QString TypeName(ValueType type) {
    switch (type) {
        case ValueType::Void:
            return QStringLiteral("Void");
        case ValueType::Byte:
            return QStringLiteral("Byte");
        case ValueType::Integer:
            return QStringLiteral("Integer");
        case ValueType::Long:
            return QStringLiteral("Long");
        case ValueType::String:
            return QStringLiteral("String");
        case ValueType::Boolean:
            return QStringLiteral("Boolean");
        case ValueType::Date:
            return QStringLiteral("Date");
        // Unnamed has no alternative in the variant, so type() never returns it; it gets the empty
        // name.
        case ValueType::Unnamed:
            break;
    }
    return QString();
}

Value Value::Byte(int v) {
    if (v < 0 || v > 255) throw RunTimeError(kErrOverflow);
    Value out;
    out.v_ = ByteValue{static_cast<uint8_t>(v)};
    return out;
}

Value Value::Integer(int v) {
    // The range is checked on the int before narrowing, so Integer(40000) raises the overflow
    // error instead of wrapping to a negative number.
    if (v < INT16_MIN || v > INT16_MAX) throw RunTimeError(kErrOverflow);
    Value out;
    out.v_ = IntegerValue{static_cast<int16_t>(v)};
    return out;
}

Value Value::Long(int32_t v) {
    Value out;
    out.v_ = LongValue{v};
    return out;
}

Value Value::String(const QByteArray& bytes) {
    Value out;
    out.v_ = bytes;
    return out;
}

Value Value::Boolean(bool v) {
    Value out;
    out.v_ = v;
    return out;
}

Value Value::Date(const QDateTime& v) {
    Value out;
    out.v_ = v;
    return out;
}

ValueType Value::type() const {
    // The order of the alternatives is the order of the tags.
    return static_cast<ValueType>(v_.index());
}

int32_t Value::toInt() const {
    if (auto* b = std::get_if<ByteValue>(&v_)) return b->v;
    if (auto* i = std::get_if<IntegerValue>(&v_)) return i->v;
    if (auto* l = std::get_if<LongValue>(&v_)) return l->v;
    if (auto* f = std::get_if<bool>(&v_)) return *f ? 1 : 0;
    throw RunTimeError(kErrTypeMismatch);
}

QByteArray Value::toBytes() const {
    if (auto* s = std::get_if<QByteArray>(&v_)) return *s;
    throw RunTimeError(kErrTypeMismatch);
}

bool Value::toBool() const {
    if (auto* f = std::get_if<bool>(&v_)) return *f;
    // Tags other than Boolean go through toInt, so Integer -1 reads as true, Byte 0 as false, and
    // a String or Date raises the type mismatch error there.
    return toInt() != 0;
}

QDateTime Value::toDate() const {
    if (auto* d = std::get_if<QDateTime>(&v_)) return *d;
    throw RunTimeError(kErrTypeMismatch);
}

}  // namespace qel::Rdm
