/*
 * Compares dotted version texts by their first three whole-number parts, and tells whether a text
 * is a version a server or a person may write.
 */
#include "core/VersionText.h"

#include "core/PluginError.h"

#include <QStringList>

namespace qel {
namespace {

// Blank parts count as 0; the value is read as 64-bit so a long number reaches the range check
// instead of wrapping.
int Part(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    bool number = false;
    const qlonglong value = trimmed.toLongLong(&number);
    if (!number) throw RunTimeError(kErrTypeMismatch);
    if (value < -32768 || value > 32767) throw RunTimeError(kErrOverflow);
    return static_cast<int>(value);
}

}  // namespace

bool IsVersionText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > 3) return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 5) return false;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        }
        // Five digits at most keep toInt in range, so "40000" is refused here.
        if (part.toInt() > 32767) return false;
    }
    return true;
}

std::array<int, 3> VersionParts(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    std::array<int, 3> result{};
    for (int i = 0; i < 3; ++i)
        result[i] = i < parts.size() ? Part(parts[i]) : 0;
    return result;
}

bool IsNewerVersion(const QString& latest, const QString& current) {
    const auto l = VersionParts(latest);
    const auto c = VersionParts(current);
    for (int i = 0; i < 3; ++i) {
        // "1.0.72" against "1.0.71" is newer at the third part; "1.2" against "1.2.0" is equal, so
        // false; "012" counts as 12.
        if (l[i] > c[i]) return true;
        if (c[i] > l[i]) return false;
    }
    return false;
}

}  // namespace qel
