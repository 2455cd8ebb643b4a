/*
 * Turns typed hexadecimal text into bytes and bytes back into spaced hexadecimal text.
 * ParseHexData reads digits in pairs, and HexDump is its display counterpart.
 */
#include "rdm/HexData.h"

namespace qel::Rdm {

std::optional<QByteArray> ParseHexData(const QString& text) {
    QByteArray bytes;
    // -1 means no high nibble is waiting. For "1a 2B3c", '1' waits here and 'A' completes 0x1A.
    int high = -1;
    for (const QChar c : text.toUpper()) {
        if (c == QLatin1Char(' ')) continue;
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digit = c.unicode() - '0';
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) digit = c.unicode() - 'A' + 10;
        if (digit < 0) return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.append(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    // A digit still waiting in high is dropped, so "ABC" gives the single byte AB.
    return bytes;
}

QString HexDump(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace qel::Rdm
