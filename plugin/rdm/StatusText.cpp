/*
 * Decodes STATUS_MESSAGES data and turns each record into display text. SplitStatusRecords cuts
 * the data into 9-byte records, and ParseStatusRecord reads their big-endian fields.
 * StatusMessageKey maps a message ID to its table key, StatusTableText gives the standard's text,
 * and FillStatusText completes that text from the record's two values. Malformed lengths are
 * raised through ErrTrap.
 */
#include "rdm/StatusText.h"

#include "core/ErrTrap.h"

#include <QStringList>

#include <map>

namespace qel {

namespace {

// Big-endian: the byte at offset is the high byte, so bytes 01 2C read as 300. The caller keeps
// offset + 1 inside b.
uint16_t Be16(const QByteArray& b, int offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[offset]) * 256 +
                                 static_cast<uint8_t>(b[offset + 1]));
}

// Only blanks count: a tab or line break the device put at an end is part of its text.
QString TrimSpaces(const QString& s) {
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] == QLatin1Char(' '))
        ++first;
    while (last > first && s[last - 1] == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

QString LastWord(const QString& token) {
    // Blanks are trimmed first so that a space before the % does not make the last word empty:
    // "Sensor " gives "Sensor".
    const QString trimmed = TrimSpaces(token);
    const qsizetype blank = trimmed.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? trimmed : trimmed.mid(blank + 1);
}

QString Hex4(uint16_t value) {
    // Zero-padded to four digits and upper-cased after the $: 300 gives $012C.
    return QStringLiteral("$%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

StatusRecord ParseStatusRecord(const QByteArray& record, const QString& source) {
    if (record.size() != kStatusRecordSize) {
        ErrTrap::ErrRaise(ErrTrap::ErrRDM_Response_Format, source);
    }
    StatusRecord r;
    // Layout: sub-device at bytes 0-1, type at 2, message ID at 3-4, value 1 at 5-6 and value 2 at
    // 7-8.
    r.subDevice = Be16(record, 0);
    r.type = static_cast<uint8_t>(record[2]);
    r.id = Be16(record, 3);
    r.value1 = Be16(record, 5);
    r.value2 = Be16(record, 7);
    return r;
}

std::vector<QByteArray> SplitStatusRecords(const QByteArray& data, const QString& source) {
    // Empty data passes the check and gives no records.
    if (data.size() % kStatusRecordSize != 0) {
        ErrTrap::ErrRaise(ErrTrap::ErrRDM_Response_Format, source);
    }
    std::vector<QByteArray> records;
    records.reserve(data.size() / kStatusRecordSize);
    for (qsizetype at = 0; at < data.size(); at += kStatusRecordSize) {
        records.push_back(data.mid(at, kStatusRecordSize));
    }
    return records;
}

QString StatusTypeText(int type) {
    switch (type) {
        case 0:
            return QStringLiteral("No Status");
        case 2:
            return QStringLiteral("Advisory");
        case 3:
            return QStringLiteral("Warning");
        case 4:
            return QStringLiteral("Error");
        default:
            return QStringLiteral("Unknown");
    }
}

int32_t StatusMessageKey(uint16_t id) {
    // Example: ID 0x8001 (32769) gives 32769 - 65535 = -32766.
    return id < 32768 ? int32_t{id} : int32_t{id} - 65535;
}

std::optional<QString> StatusTableText(int32_t key) {
    static const std::map<int32_t, QString> table = {
        {0x0001, QStringLiteral("%L failed calibration")},
        {0x0002, QStringLiteral("%L sensor not found")},
        {0x0003, QStringLiteral("%L sensor always on")},
        {0x0011, QStringLiteral("Lamp doused")},
        {0x0012, QStringLiteral("Lamp failed to strike")},
        {0x0021, QStringLiteral("Sensor %d over temp at %d °C")},
        {0x0022, QStringLiteral("Sensor %d under temp at %d °C")},
        {0x0023, QStringLiteral("Sensor %d out of range")},
        {0x0031, QStringLiteral("Phase %d over voltage at %dV.")},
        {0x0032, QStringLiteral("Phase %d under voltage at %dV.")},
        {0x0033, QStringLiteral("Phase %d over current at %dA.")},
        {0x0034, QStringLiteral("Phase %d under currents at %dA.")},
        {0x0035, QStringLiteral("Phase %d is at %d°")},
        {0x0036, QStringLiteral("Phase %d Error.")},
        {0x0037, QStringLiteral("%d Amps")},
        {0x0038, QStringLiteral("%d Volts")},
        {0x0041, QStringLiteral("No Dimmer")},
        {0x0042, QStringLiteral("Tripped Breaker")},
        {0x0043, QStringLiteral("%d Watts")},
        {0x0044, QStringLiteral("Dimmer Failure")},
        {0x0045, QStringLiteral("Panic Mode")},
        {0x0050, QStringLiteral("%L ready")},
        {0x0051, QStringLiteral("%L not ready")},
        {0x0052, QStringLiteral("%L low fluid")},
    };
    const auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

QString FillStatusText(const QString& text, uint16_t value1, uint16_t value2,
                       const StatusPlaceholders& sources) {
    // Splitting on % leaves the text before the first placeholder in tokens[0] and puts each
    // placeholder letter at the start of a later token. Example: "Phase %d over voltage at %dV."
    // with values 2 and 240 splits into "Phase ", "d over voltage at " and "dV. ", and gives
    // "Phase 2 over voltage at 240V.".
    const QStringList tokens = (text + QLatin1Char(' ')).split(QLatin1Char('%'));
    uint16_t current = value1;
    QString result, replacement;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        // An empty token has no letter. Like an unknown letter it keeps the previous replacement,
        // which is still empty at the first placeholder.
        const QChar c = token.isEmpty() ? QChar() : token[0];
        if (c == QLatin1Char('d')) {
            // Only the text just before this % is checked, so "Sensor %d" uses the description but
            // "Sensor 3 at %d" does not.
            if (LastWord(tokens[i - 1]) == QLatin1String("Sensor") && sources.sensorDescription) {
                replacement = sources.sensorDescription(current);
            } else {
                replacement = QString::number(current);
            }
        } else if (c == QLatin1Char('x')) {
            replacement = Hex4(current);
        } else if (c == QLatin1Char('L')) {
            replacement = sources.slotDescription ? sources.slotDescription(current) : QString();
        }
        result += replacement + token.mid(1);
        // Every placeholder after the first takes value 2, so a third one repeats value 2.
        current = value2;
    }
    return TrimSpaces(tokens[0] + result);
}

}  // namespace qel
