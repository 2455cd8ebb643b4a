#include "rdm/RdmParameterDescription.h"

#include "core/ErrTrap.h"
#include "rdm/RdmCodec.h"

namespace qel::Rdm {

ParameterDescription ParseParameterDescription(const QByteArray& data) {
    if (data.size() < kParameterDescriptionFixed)
        ErrTrap::ErrRaise(ErrTrap::ErrRDM_Response_Format);
    ParameterDescription out;
    // Byte 5, the command class the device allows.
    const auto commandClass = static_cast<uint8_t>(data[4]);
    out.getable = (commandClass & 1) != 0;
    out.setable = (commandClass & 2) != 0;
    // Devices may end the text with a zero byte; what follows it is not text.
    const QString text = DeviceText(data.mid(kParameterDescriptionFixed));
    // A text that ends before its first character names nothing in the parameter list.
    out.description = !text.isEmpty() ? text : QStringLiteral("No description available");
    return out;
}

}  // namespace qel::Rdm
