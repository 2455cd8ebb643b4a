// The one codec between typed values and RDM parameter data, as the catalogue types it.
// Failures are local errors (4608) carrying the text the user is shown, except a Date of
// the wrong length (4117) and values out of range (the overflow error, 6).
#pragma once

#include "rdm/RdmCatalogue.h"
#include "rdm/RdmValue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qel::Rdm {

// The argument check: `value` (nothing passed when empty) against the parameter type;
// fails with one of its three texts.
void CheckArgument(const std::optional<Value>& value, ValueType parameter);

// Parameter data for `value` of type `parameter`. `description` names the PID in the
// SET direction's "not handled" text. Integer in a GET sends v + 65535 for v < 0.
QByteArray Encode(Direction direction, ValueType parameter, const Value& value,
                  const QString& description);

// The value of response data `data` decoded as `result`.
Value Decode(Direction direction, ValueType result, const QByteArray& data);

// Looks the PID up, checks the argument and encodes it: the parameter data to send and
// the type to decode the response with. Fails as the catalogue and the check say.
struct Request {
    QByteArray data;
    ValueType result;
};
Request Prepare(Direction direction, int32_t pid, const QString& description,
                const std::optional<Value>& value);

// A text a device sent (a label, a description) as it may be shown: it ends at the first
// zero byte (devices pad with them), one character per byte, at most the 32 characters an
// RDM text holds (a longer one is cut), control characters made visible (ShownText).
inline constexpr qsizetype kDeviceTextLimit = 32;
QString DeviceText(const QByteArray& bytes);

// A 16-bit field of parameter data at `offset`, high byte first; data too short for it
// gives 0.
int Word(const QByteArray& data, qsizetype offset);
// Every whole 16-bit field of parameter data in order (PID lists, detail lists): a
// trailing odd byte is no field.
std::vector<int> Words(const QByteArray& data);

// Bytes as two-digit upper-case hexadecimal numbers separated by single spaces.
QString Dump(const QByteArray& data);

}  // namespace qel::Rdm
