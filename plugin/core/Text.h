// Small text helpers for messages and separated lists.
#pragma once

#include <QChar>
#include <QString>

namespace qel {

// `s` between double quotes, as names appear in messages.
QString Quote(const QString& s);

// The n-th (1-based) field of `s`, fields separated by `separator`. n of 1 or less
// gives the first field; a field past the last separator is empty.
QString Field(const QString& s, int n, QChar separator);

// Text from outside the plugin (a server, a unit, a fixture, the settings file) as it
// may be shown in a message, a label or a status line: one line of at most `limit`
// characters (longer text is cut and ends with an ellipsis), control characters shown
// as the pictures the character set has for them (line breaks and tabs included, so
// the text stays on one line; those without a picture as the replacement character),
// invisible formatting characters (direction overrides and the like) dropped.
inline constexpr qsizetype kShownTextLimit = 80;
QString ShownText(const QString& outside, qsizetype limit = kShownTextLimit);

}  // namespace qel
