// Fuzz target: DEVICE_INFO and PARAMETER_DESCRIPTION parameter data as the device model
// reads them. The first byte picks which; the rest is the data. Every field of a
// DEVICE_INFO of any length reads without touching a byte past it (a field the data does
// not hold reads as 0); a PARAMETER_DESCRIPTION shorter than its fixed part is refused
// with the format error and no other.
#include "core/ErrTrap.h"
#include "core/PluginError.h"
#include "rdm/RdmDeviceInfo.h"
#include "rdm/RdmParameterDescription.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) return 0;
    const QByteArray data(reinterpret_cast<const char*>(bytes + 1),
                          static_cast<qsizetype>(size - 1));
    if (bytes[0] & 1) {
        try {
            const qel::Rdm::ParameterDescription d = qel::Rdm::ParseParameterDescription(data);
            Check(data.size() >= qel::Rdm::kParameterDescriptionFixed);
            Check(!d.description.isEmpty());
        } catch (const qel::PluginError& e) {
            Check(e.number() == qel::ErrTrap::ErrRDM_Response_Format);
            Check(data.size() < qel::Rdm::kParameterDescriptionFixed);
        }
        return 0;
    }
    const qel::Rdm::DeviceInfo info(data);
    Check(info.complete() == (data.size() >= qel::Rdm::kDeviceInfoSize));
    const int fields[] = {info.protocolMajor(),    info.protocolMinor(),   info.deviceModelId(),
                          info.productCategory(),  info.dmx512Footprint(), info.personalityUsed(),
                          info.personalityCount(), info.startAddressRaw(), info.subDeviceCount(),
                          info.sensorCount()};
    for (int f : fields)
        Check(f >= 0 && f <= 65535);
    Check(info.dmx512StartAddress() >= 0 && info.dmx512StartAddress() <= 32767);
    (void)info.softwareVersionId();
    Check(!info.protocolVersionShort().isEmpty());
    Check(!info.protocolVersionLong().isEmpty());
    Check(info.productCategoryText().startsWith(QLatin1Char('$')));
    if (!info.complete()) Check(info.sensorCount() == 0);
    return 0;
}
