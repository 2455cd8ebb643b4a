// The forms of a 6-byte RDM UID: the spaced text "AA BB CC DD EE FF" the model keeps, and
// the display form "AA BB : CC DD EE FF" every view shows.
#pragma once

#include <QByteArray>
#include <QString>

namespace qel::Rdm {

// Six two-digit upper-case hexadecimal numbers separated by single spaces.
QString UidText(const QByteArray& uid);
// The first six characters of the UID text, ":", and the last twelve.
QString UidDisplay(const QString& uidText);
// Bytes 1 and 2 of the UID as its ESTA manufacturer ID; 0 when they are missing.
int UidManufacturer(const QByteArray& uid);

}  // namespace qel::Rdm
