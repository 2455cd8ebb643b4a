// How the device tool windows read and write one parameter of a sub-device: through the
// sub-device's call for the PID, with the value types the catalogue gives that PID. A
// GET whose answer could not be read (told to the person by the call) gives nothing.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace qel {

class RDM_SubDev;

namespace ToolCalls {

// Whether the sub-device lists the PID.
bool Offered(const RDM_SubDev& sub, int32_t pid);
// The PID's name in the catalogue (or the device's description of it).
QString Description(const RDM_SubDev& sub, int32_t pid);

std::optional<int32_t> GetNumber(RDM_SubDev& sub, int32_t pid);  // Byte, Integer or Long
std::optional<QString> GetText(RDM_SubDev& sub, int32_t pid);
std::optional<QDateTime> GetDate(RDM_SubDev& sub, int32_t pid);
// GET with a byte or 16-bit argument and raw parameter data back.
std::optional<QByteArray> GetDataByByte(RDM_SubDev& sub, int32_t pid, int argument);
std::optional<QByteArray> GetDataByInteger(RDM_SubDev& sub, int32_t pid, int argument);

void SetByte(RDM_SubDev& sub, int32_t pid, int value, bool broadcast = false);
void SetInteger(RDM_SubDev& sub, int32_t pid, int value);
void SetLong(RDM_SubDev& sub, int32_t pid, int32_t value);
void SetDate(RDM_SubDev& sub, int32_t pid, const QDateTime& value, bool broadcast = false);

}  // namespace ToolCalls
}  // namespace qel
