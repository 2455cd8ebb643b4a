/*
 * Builds display texts from numbers and byte strings a fixture reports: padded numbers with Qt's
 * arg field widths, lookups of lamp names with a hex fallback, and slot lines cleaned of zero
 * bytes and trailing spaces.
 */
#include "tools/ToolText.h"

#include <array>
#include <utility>

namespace qel {
namespace {

QString Unnamed(int value) {
    // Only the low byte goes into the hex, but the range test uses the whole value: 300 reads
    // "Manufacturer ($2C)".
    const QString hex = QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return (value >= 128 ? QStringLiteral("Manufacturer ($") : QStringLiteral("Not Listed ($")) +
           hex + QLatin1Char(')');
}

}  // namespace

QString SubDeviceName(int index) {
    if (index == 0) return QStringLiteral("Device Root");
    // The width is a minimum: 7 gives "Sub Device 007", 1234 gives "Sub Device 1234".
    return QStringLiteral("Sub Device ") + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

QString PersonalityName(int number) {
    // A leading space plus the digits, cut to the last two characters: 5 gives " 5", 12 gives
    // "12".
    return QStringLiteral("DMX Personality ") +
           (QStringLiteral(" ") + QString::number(number)).right(2);
}

QString SlotLine(int slot, const QString& text) {
    return QStringLiteral("Slot ") + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0')) +
           QStringLiteral(": ") + text;
}

QString SlotLine(int slot, const QByteArray& data) {
    // The first two bytes are skipped; leading spaces stay, only trailing ones go.
    QByteArray text = data.mid(2);
    text.replace('\0', ' ');
    while (text.endsWith(' '))
        text.chop(1);
    return SlotLine(slot, QString::fromLatin1(text));
}

QString SixDigits(int64_t value) {
    // The magnitude is padded and the sign put in front, so -42 reads "-000042" and 1234567 keeps
    // all seven digits.
    const QString digits =
        QStringLiteral("%1").arg(value < 0 ? -value : value, 6, 10, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString LampStateName(int value) {
    static const std::array<std::pair<int, const char*>, 6> kNames{{{0, "LAMP_OFF"},
                                                                    {1, "LAMP_ON"},
                                                                    {2, "LAMP_STRIKE"},
                                                                    {3, "LAMP_STANDBY"},
                                                                    {4, "LAMP_NOT_PRESENT"},
                                                                    {127, "LAMP_ERROR"}}};
    // A linear scan of six pairs, since the codes are not contiguous (127 follows 4).
    for (const auto& [v, name] : kNames)
        if (v == value) return QString::fromLatin1(name);
    return Unnamed(value);
}

QString LampModeName(int value) {
    static const std::array<const char*, 5> kNames{"MODE_OFF", "MODE_DMX", "MODE_ON",
                                                   "MODE_AFTER_CAL", "LAMP_NOT_PRESENT"};
    // Codes 0 to 4 index the array directly; every other value falls through to Unnamed.
    if (value >= 0 && value < static_cast<int>(kNames.size()))
        return QString::fromLatin1(kNames[value]);
    return Unnamed(value);
}

}  // namespace qel
