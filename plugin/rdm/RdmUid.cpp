/*
 * Converts an RDM UID between its bytes, its spaced hexadecimal text and the display form, and
 * reads the manufacturer ID from its first two bytes.
 */
#include "rdm/RdmUid.h"

#include "core/StrFormat.h"

namespace qel::Rdm {

QString UidText(const QByteArray& uid) {
    return HexString(uid, QStringLiteral(" "));
}

QString UidDisplay(const QString& uidText) {
    return uidText.left(6) + QLatin1Char(':') + uidText.right(12);
}

int UidManufacturer(const QByteArray& uid) {
    if (uid.size() < 2) return 0;
    return static_cast<uint8_t>(uid[0]) * 256 + static_cast<uint8_t>(uid[1]);
}

}  // namespace qel::Rdm
