/*
 * Every writer ends in Write, which flushes standard output at once so each line of a --watch
 * stream appears as it is printed. JSON values are wrapped as array or object documents; plain
 * lines lose their trailing spaces.
 */
#include "Output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace qel::cli {
namespace {

void Write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QJsonDocument Document(const QJsonValue& value) {
    // Anything that is not an array is taken as an object; toObject gives an empty one for any
    // other value.
    if (value.isArray()) return QJsonDocument(value.toArray());
    return QJsonDocument(value.toObject());
}

}  // namespace

void PrintLine(const QString& line) {
    // Table rows end with their last word, not with the padding of an empty column.
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == QLatin1Char(' '))
        --end;
    Write(line.left(end).toLocal8Bit() + '\n');
}

void PrintJson(const QJsonValue& value) {
    Write(Document(value).toJson(QJsonDocument::Indented));
}

void PrintJsonLine(const QJsonValue& value) {
    Write(Document(value).toJson(QJsonDocument::Compact) + '\n');
}

QString UidText(const QByteArray& uid) {
    // Other lengths print as spaced pairs, e.g. bytes 01 0a ff as "01 0A FF".
    if (uid.size() != 6) return QString::fromLatin1(uid.toHex(' ').toUpper());
    return QString::fromLatin1(uid.left(2).toHex().toUpper() + ':' + uid.mid(2).toHex().toUpper());
}

}  // namespace qel::cli
