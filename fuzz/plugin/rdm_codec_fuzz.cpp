// Fuzz target: RDM parameter data as the typed-value codec decodes it, for every result
// type in both directions, and parameters as a call prepares them for any PID. The
// first byte picks the direction and type, the second and third a PID, the rest is the
// data. Besides not crashing: a decode fails only with the errors the codec documents,
// a result has the type asked for, and what decodes as a Byte or a String encodes back
// into the same data.
#include "core/ErrTrap.h"
#include "core/PluginError.h"
#include "rdm/RdmCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace qel;
using Rdm::Direction;
using Rdm::ValueType;

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Documented(int32_t number) {
    return number == ErrTrap::ErrSYS_Local || number == ErrTrap::ErrRDM_Response_Format ||
           number == kErrOverflow;
}

constexpr ValueType kTypes[] = {ValueType::Void, ValueType::Byte,   ValueType::Integer,
                                ValueType::Long, ValueType::String, ValueType::Boolean,
                                ValueType::Date, ValueType::Unnamed};

// A value of the picked type made from the data, as a caller could pass it.
Rdm::Value ValueFrom(ValueType type, const QByteArray& data) {
    const int n = data.isEmpty() ? 0 : static_cast<uint8_t>(data[0]);
    const int wide = data.size() >= 2 ? static_cast<int16_t>((static_cast<uint8_t>(data[0]) << 8) |
                                                             static_cast<uint8_t>(data[1]))
                                      : n;
    switch (type) {
        case ValueType::Byte:
            return Rdm::Value::Byte(n);
        case ValueType::Integer:
            return Rdm::Value::Integer(wide);
        case ValueType::Long:
            return Rdm::Value::Long(wide * 65536 + n);
        case ValueType::String:
            return Rdm::Value::String(data);
        case ValueType::Boolean:
            return Rdm::Value::Boolean(n & 1);
        default:
            return Rdm::Value();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 3) return 0;
    const Direction direction = (bytes[0] & 1) ? Direction::Set : Direction::Get;
    const ValueType type = kTypes[(bytes[0] >> 1) % std::size(kTypes)];
    const int32_t pid = bytes[1] << 8 | bytes[2];
    const QByteArray data(reinterpret_cast<const char*>(bytes + 3),
                          static_cast<qsizetype>(size - 3));

    try {
        const Rdm::Value value = Rdm::Decode(direction, type, data);
        if (type == ValueType::Void) Check(data.isEmpty() && value.isVoid());
        if (type == ValueType::Byte) {
            Check(data.size() == 1);
            Check(Rdm::Encode(Direction::Set, type, value, QStringLiteral("x")) == data);
        }
        if (type == ValueType::String) {
            Check(value.toBytes() == data);
            Check(Rdm::Encode(direction, type, value, QStringLiteral("x")) == data);
        }
        if (type == ValueType::Boolean) Check(data.size() == 1);
        if (type == ValueType::Integer) Check(data.size() == 2);
        if (type == ValueType::Long) Check(data.size() == 4);
        if (type == ValueType::Date) Check(data.size() == 7);
    } catch (const PluginError& e) {
        Check(Documented(e.number()));
    }

    // Preparing a request: any PID, any value type, or nothing passed.
    try {
        const bool passed = (bytes[0] & 0x80) != 0;
        const Rdm::Request request =
            passed ? Rdm::Prepare(direction, pid, QStringLiteral("PID"), ValueFrom(type, data))
                   : Rdm::Prepare(direction, pid, QStringLiteral("PID"), std::nullopt);
        Check(request.data.size() <= data.size() + 7);
    } catch (const PluginError& e) {
        Check(Documented(e.number()));
    }
    return 0;
}
