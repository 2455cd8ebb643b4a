// Parameter data typed as hexadecimal: "1a 2B3c" is the bytes 1A 2B 3C. Spaces are skipped,
// two digits make a byte (the first the high nibble), a last unpaired digit is dropped.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qel::Rdm {

// The bytes, or nothing when the text holds a character that is neither a space nor a
// hexadecimal digit.
std::optional<QByteArray> ParseHexData(const QString& text);
// The bytes as two-digit upper-case hexadecimal numbers separated by single spaces.
QString HexDump(const QByteArray& bytes);

}  // namespace qel::Rdm
