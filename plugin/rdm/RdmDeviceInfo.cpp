/*
 * Reads DEVICE_INFO fields by 1-based byte position, so each accessor's position matches the byte
 * numbering of the layout. Also turns the protocol version and product category into text. U8 and
 * U16 return 0 for any position the data does not hold, so every accessor works on short or empty
 * data. CategoryText splits a category into its high byte, which picks the family, and its low
 * byte, which may add a suffix.
 */
#include "rdm/RdmDeviceInfo.h"

#include "rdm/RdmCatalogue.h"

namespace qel::Rdm {

int DeviceInfo::U8(int position) const {
    // Position 1 is data_[0]; zero, negative positions and anything past the end read as 0.
    if (position < 1 || position > data_.size()) return 0;
    return static_cast<uint8_t>(data_[position - 1]);
}

int DeviceInfo::U16(int position) const {
    // Both bytes must be present: with 16 bytes, U16(15) reads bytes 15 and 16, but U16(16) gives
    // 0 rather than half a field.
    if (position < 1 || position + 1 > data_.size()) return 0;
    return U8(position) * 256 + U8(position + 1);
}

// Joins bytes 7 to 10 high word first and reads them as signed, so FF FF FF FE gives -2. Fewer
// than 10 bytes gives 0, never a value built from one present word.
int32_t DeviceInfo::softwareVersionId() const {
    if (data_.size() < 10) return 0;
    return static_cast<int32_t>((static_cast<uint32_t>(U16(7)) << 16) | U16(9));
}

int DeviceInfo::dmx512StartAddress() const {
    // A raw 0xFFFF becomes -1 and so gives 0, as does any raw value of 0x8000 or more; a raw
    // 0x0001 stays 1.
    const auto address = static_cast<int16_t>(startAddressRaw());
    return address >= 1 ? address : 0;
}

QString DeviceInfo::protocolVersionShort() const {
    return QString::number(protocolMajor()) + QLatin1Char('.') + QString::number(protocolMinor());
}

// The minor number is padded to two digits. Major 1 and minor 0 give "1.00" here but "1.0" from
// the short form; minor 12 gives "1.12" in both.
QString DeviceInfo::protocolVersionLong() const {
    return QString::number(protocolMajor()) + QLatin1Char('.') +
           QStringLiteral("%1").arg(protocolMinor(), 2, 10, QLatin1Char('0'));
}

QString DeviceInfo::productCategoryText() const {
    // PidHex only formats four hex digits, so it serves for the category number too: 0x0501 gives
    // "$0501 - Dimmer - AC resistive".
    return PidHex(productCategory()) + QStringLiteral(" - ") + CategoryText(productCategory());
}

// A low byte missing from a family's list adds nothing: 0x0104 gives just "Luminary", while 0x0200
// gives "Luminary accessory". Families without a list ignore the low byte, and any unlisted high
// byte gives the proprietary text.
QString CategoryText(int category) {
    const int hi = (category >> 8) & 0xFF;
    const int lo = category & 0xFF;
    const auto pick = [lo](std::initializer_list<std::pair<int, const char*>> suffixes) {
        for (const auto& [code, text] : suffixes) {
            if (code == lo) return QString::fromLatin1(text);
        }
        return QString();
    };
    switch (hi) {
        case 0x00:
            return QStringLiteral("Not Declared");
        case 0x01:
            return QStringLiteral("Luminary") + pick({{0x01, " - Fixed"},
                                                      {0x02, " - Moving Yoke"},
                                                      {0x03, " - Moving Mirror"},
                                                      {0xFF, " - Controlable"}});
        case 0x02:
            return QStringLiteral("Luminary") + pick({{0x00, " accessory"},
                                                      {0x01, " colour changer"},
                                                      {0x02, " yoke controller"},
                                                      {0x03, " mirror controller"},
                                                      {0x04, " effects disc"},
                                                      {0x05, " beam controller"}});
        case 0x03:
            return QStringLiteral("Projector");
        case 0x04:
            return QStringLiteral("Effects") + pick({{0x01, " - Atmospheric"}, {0x02, " - Pyro"}});
        case 0x05:
            return QStringLiteral("Dimmer") + pick({{0x01, " - AC resistive"},
                                                    {0x02, " - Fluorescent"},
                                                    {0x03, " - High Voltage"},
                                                    {0x04, " - Switching"},
                                                    {0x05, " - AC Low Voltage"},
                                                    {0x07, " - DC control"},
                                                    {0x08, " - PWM control"},
                                                    {0x09, " - LED control"}});
        case 0x06:
            return QStringLiteral("Power");
        case 0x07:
            return QStringLiteral("Scene ");
        case 0x08:
            return QStringLiteral("Data Interface") +
                   pick({{0x01, " - Distribution"}, {0x02, " - Protocol"}});
        case 0x09:
            // This family uses the low byte to replace its name rather than add a suffix: 0x0901
            // and 0x0902 get their own names, and any other low byte gets the general one.
            if (lo == 0x01) return QStringLiteral("Audio Equipment");
            if (lo == 0x02) return QStringLiteral("Video Equipment");
            return QStringLiteral("Audio Visual");
        case 0x0A:
            return QStringLiteral("Monitoring");
        case 0x70:
            return QStringLiteral("Controller");
        case 0x71:
            return QStringLiteral("Test Equipment");
        default:
            return QStringLiteral("Proprietory Equipment");
    }
}

}  // namespace qel::Rdm
