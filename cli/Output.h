// What qel writes on standard output: plain lines for people, JSON for scripts.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace qel::cli {

void PrintLine(const QString& line);
void PrintJson(const QJsonValue& value);      // indented, one document
void PrintJsonLine(const QJsonValue& value);  // compact, one line (a stream of documents)

// A 6-byte UID as "AAAA:BBBBBBBB" (manufacturer, device; upper-case hexadecimal).
QString UidText(const QByteArray& uid);

}  // namespace qel::cli
