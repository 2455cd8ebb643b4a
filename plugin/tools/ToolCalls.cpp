/*
 * Thin typed access to one parameter of a sub-device for the tool windows: each GET or SET looks
 * up the PID's RDM_Call on the sub-device, wraps any argument as a typed Rdm::Value and, for a
 * GET, hands the answer back only when its value type is the one asked for. Offered and
 * Description look the PID up without failing; every getter and setter goes through Call, which
 * throws for a PID the sub-device does not list.
 */
#include "tools/ToolCalls.h"

#include "rdm/RDM_Call.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmValue.h"

#include "core/PluginError.h"
#include "rdm/RdmCodec.h"

namespace qel::ToolCalls {
namespace {

// Returning a reference lets every caller use the call without a null test.
RDM_Call& Call(const RDM_SubDev& sub, int32_t pid) {
    RDM_Call* call = sub.ItemPID(pid);
    // The views ask only for what the sub-device lists; anything else is a slip here.
    if (!call) throw RunTimeError(kErrObjectNotSet);
    return *call;
}

// Only String-typed answers carry raw bytes here; any other type gives nothing.
std::optional<QByteArray> Bytes(const Rdm::Value& v) {
    if (v.type() != Rdm::ValueType::String) return std::nullopt;
    return v.toBytes();
}

}  // namespace

bool Offered(const RDM_SubDev& sub, int32_t pid) {
    return sub.HasCall(pid);
}

QString Description(const RDM_SubDev& sub, int32_t pid) {
    const RDM_Call* call = sub.ItemPID(pid);
    // An unlisted PID gives an empty string rather than an error.
    return call ? call->Description() : QString();
}

std::optional<int32_t> GetNumber(RDM_SubDev& sub, int32_t pid) {
    const Rdm::Value v = Call(sub, pid).GetValue();
    // Byte, Integer and Long all come back as one int32 through toInt; any other type, whatever
    // its cause, gives nothing.
    switch (v.type()) {
        case Rdm::ValueType::Byte:
        case Rdm::ValueType::Integer:
        case Rdm::ValueType::Long:
            return v.toInt();
        default:
            return std::nullopt;
    }
}

std::optional<QString> GetText(RDM_SubDev& sub, int32_t pid) {
    const auto bytes = Bytes(Call(sub, pid).GetValue());
    if (!bytes) return std::nullopt;
    return Rdm::DeviceText(*bytes);
}

std::optional<QDateTime> GetDate(RDM_SubDev& sub, int32_t pid) {
    const Rdm::Value v = Call(sub, pid).GetValue();
    if (v.type() != Rdm::ValueType::Date) return std::nullopt;
    return v.toDate();
}

// The argument goes as a one-byte value here and as a 16-bit Integer in GetDataByInteger.
std::optional<QByteArray> GetDataByByte(RDM_SubDev& sub, int32_t pid, int argument) {
    return Bytes(Call(sub, pid).GetValue(Rdm::Value::Byte(argument)));
}

std::optional<QByteArray> GetDataByInteger(RDM_SubDev& sub, int32_t pid, int argument) {
    return Bytes(Call(sub, pid).GetValue(Rdm::Value::Integer(argument)));
}

// Only the Byte and Date setters pass `broadcast` on; SetInteger and SetLong use SetValue's
// default.
void SetByte(RDM_SubDev& sub, int32_t pid, int value, bool broadcast) {
    Call(sub, pid).SetValue(Rdm::Value::Byte(value), broadcast);
}

void SetInteger(RDM_SubDev& sub, int32_t pid, int value) {
    Call(sub, pid).SetValue(Rdm::Value::Integer(value));
}

void SetLong(RDM_SubDev& sub, int32_t pid, int32_t value) {
    Call(sub, pid).SetValue(Rdm::Value::Long(value));
}

void SetDate(RDM_SubDev& sub, int32_t pid, const QDateTime& value, bool broadcast) {
    Call(sub, pid).SetValue(Rdm::Value::Date(value), broadcast);
}

}  // namespace qel::ToolCalls
