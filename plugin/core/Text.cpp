/*
 * Helpers that shape text for messages: Quote wraps a name in double quotes, Field cuts one field
 * out of a separated list, and ShownText turns text from outside into one bounded line that is
 * safe to display.
 */
#include "core/Text.h"

#include <algorithm>

namespace qel {

QString Quote(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Skips n−1 separators and then returns up to the next one. For example, "a,b,c" with n=2 gives
// start=2, end=3, so the result is "b". Asking for a field past the last one returns empty at the
// first failed search, so "a" with n=3 gives "".
QString Field(const QString& s, int n, QChar separator) {
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype next = s.indexOf(separator, start);
        if (next < 0) return {};
        start = next + 1;
    }
    const qsizetype end = s.indexOf(separator, start);
    return s.mid(start, end < 0 ? -1 : end - start);
}

QString ShownText(const QString& outside, qsizetype limit) {
    QString shown;
    shown.reserve(std::min(outside.size(), limit + 1));
    qsizetype count = 0;
    for (qsizetype i = 0; i < outside.size(); ++i) {
        const QChar c = outside[i];
        QString piece;
        switch (c.category()) {
            case QChar::Other_Control: {
                const char16_t u = c.unicode();
                // C0 controls and DEL have pictures of their own; C1 controls do not.
                if (u < 0x20)
                    piece = QChar(char16_t(0x2400 + u));
                else if (u == 0x7F)
                    piece = QChar(char16_t(0x2421));
                else
                    piece = QChar(QChar::ReplacementCharacter);
                break;
            }
            case QChar::Other_Format:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                // Dropped characters do not count towards the limit.
                continue;
            case QChar::Other_Surrogate:
                // A pair is one character; half of one is none.
                if (c.isHighSurrogate() && i + 1 < outside.size() &&
                    outside[i + 1].isLowSurrogate()) {
                    piece = outside.mid(i, 2);
                    ++i;
                } else {
                    piece = QChar(QChar::ReplacementCharacter);
                }
                break;
            default:
                piece = c;
                break;
        }
        // The check runs before appending, so the ellipsis appears only when a further shown
        // character exists. With limit 3, "abc" stays as it is and "abcd" becomes "abc…". A
        // surrogate pair counts once.
        if (count == limit) {
            shown += QChar(char16_t(0x2026));
            return shown;
        }
        shown += piece;
        ++count;
    }
    return shown;
}

}  // namespace qel
