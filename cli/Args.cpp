/*
 * Takes options out of the word list: each accessor removes the words it matched, so later calls,
 * remaining() and operands() see only what is left. operands() is therefore called last, once
 * every option has been taken. Every error is thrown as a usage error through UsageError.
 */
#include "Args.h"

#include "CliError.h"

namespace qel::cli {

// Only the first "--name" is removed, so a repeated flag leaves a copy that operands() then
// rejects.
bool Args::flag(const QString& name) {
    const qsizetype at = words_.indexOf(name);
    if (at < 0) return false;
    words_.removeAt(at);
    return true;
}

// The scan stops at "--", so words after it stay operands. "--port=3" gives "3" and "--port="
// gives an empty value, while "--port 3" removes both words.
std::optional<QString> Args::value(const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < words_.size(); ++i) {
        if (words_[i] == QStringLiteral("--")) break;
        if (words_[i].startsWith(prefix)) {
            const QString v = words_[i].mid(prefix.size());
            words_.removeAt(i);
            return v;
        }
        if (words_[i] != name) continue;
        if (i + 1 >= words_.size()) UsageError(name + QStringLiteral(" needs a value"));
        const QString v = words_[i + 1];
        words_.remove(i, 2);
        return v;
    }
    return std::nullopt;
}

std::optional<int> Args::number(const QString& name, int minimum, int maximum) {
    const std::optional<QString> text = value(name);
    if (!text) return std::nullopt;
    return ParseNumber(*text, minimum, maximum, name);
}

// The first "--" is dropped and what follows is kept as it stands: ["a", "--", "--x"] gives ["a",
// "--x"].
QStringList Args::operands() const {
    QStringList result;
    bool literal = false;
    for (const QString& w : words_) {
        if (!literal && w == QStringLiteral("--")) {
            literal = true;
            continue;
        }
        if (!literal && w.startsWith(QStringLiteral("--"))) {
            UsageError(QStringLiteral("unknown option ") + w);
        }
        result << w;
    }
    return result;
}

// Base 10 after trimming, so "0x10" is rejected. Reading as long long makes "99999999999" a range
// error rather than a wrapped int.
int ParseNumber(const QString& text, int minimum, int maximum, const QString& what) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok) UsageError(what + QStringLiteral(" must be a whole number, not \"") + text + '"');
    if (v < minimum || v > maximum) {
        UsageError(what + QStringLiteral(" must be from %1 to %2, not %3")
                              .arg(minimum)
                              .arg(maximum)
                              .arg(text.trimmed()));
    }
    return static_cast<int>(v);
}

}  // namespace qel::cli
