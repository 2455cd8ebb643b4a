// The one catalogue of RDM parameters: per PID its name, whether it may be set, and the
// value types a GET and a SET take and give. Every layout the plugin knows is here.
#pragma once

#include "rdm/RdmValue.h"

#include <QString>

#include <cstdint>

namespace qel::Rdm {

// The PIDs the model itself asks for.
namespace Pid {
inline constexpr int32_t DiscUniqueBranch = 0x0001;
inline constexpr int32_t DiscMute = 0x0002;
inline constexpr int32_t DiscUnMute = 0x0003;
inline constexpr int32_t QueuedMessage = 0x0020;
inline constexpr int32_t StatusMessages = 0x0030;
inline constexpr int32_t StatusIdDescription = 0x0031;
inline constexpr int32_t SupportedParameters = 0x0050;
inline constexpr int32_t ParameterDescription = 0x0051;
inline constexpr int32_t DeviceInfo = 0x0060;
inline constexpr int32_t ProductDetailIdList = 0x0070;
inline constexpr int32_t ManufacturerLabel = 0x0081;
inline constexpr int32_t DeviceLabel = 0x0082;
inline constexpr int32_t SoftwareVersionLabel = 0x00C0;
inline constexpr int32_t DmxPersonality = 0x00E0;
inline constexpr int32_t DmxStartAddress = 0x00F0;
inline constexpr int32_t SensorDefinition = 0x0200;
inline constexpr int32_t SensorValue = 0x0201;
inline constexpr int32_t RecordSensors = 0x0202;
inline constexpr int32_t RealTimeClock = 0x0603;
inline constexpr int32_t IdentifyDevice = 0x1000;
}  // namespace Pid

// 0x8000..0xFFDF.
constexpr bool ManSpec(int32_t pid) {
    return pid >= 0x8000 && pid <= 0xFFDF;
}

enum class Direction { Get, Set };

// What a GET or SET of one PID does with values. A refused conversion fails with
// "PID Not handled " and the PID; a manufacturer-specific PID carries String both ways.
struct Conversion {
    bool refused = true;
    ValueType parameter = ValueType::Void;
    ValueType result = ValueType::Void;
};

// The name and setable flag of a PID that is not manufacturer-specific: a catalogue row,
// "ESTA Reserved Future RDM Development" (not setable) for 0x7FE0..0x7FFF and
// 0xFFE0..0xFFFF, or "Not in standard "$PPPP"" (setable) for any other.
struct Entry {
    QString description;
    bool setable = false;
};
Entry Lookup(int32_t pid);

Conversion ConversionOf(int32_t pid, Direction direction);

// "$" and the PID as four upper-case hexadecimal digits.
QString PidHex(int32_t pid);

// The catalogue's rows in ascending PID order, for tools that list them.
struct Row {
    int32_t pid;
    const char* name;
    bool setable;
};
const Row* CatalogueBegin();
const Row* CatalogueEnd();

}  // namespace qel::Rdm
