// Status messages as E1.20 devices report them: the 9-byte records of STATUS_MESSAGES,
// the words for their types, the message texts the standard fixes, and the filling of a
// text's placeholders from the two data values. Pure functions: nothing is sent.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qel {

inline constexpr int kStatusRecordSize = 9;

struct StatusRecord {
    uint16_t subDevice = 0;
    uint8_t type = 0;
    uint16_t id = 0;
    uint16_t value1 = 0;
    uint16_t value2 = 0;
};

// One record of exactly kStatusRecordSize bytes. Any other length fails with
// ErrRDM_Response_Format, `source` naming what was read.
StatusRecord ParseStatusRecord(const QByteArray& record, const QString& source);

// The records of STATUS_MESSAGES parameter data, each kStatusRecordSize bytes. Data whose
// length is not a multiple of the record size fails with ErrRDM_Response_Format: a
// record cut short cannot be told from one that lost bytes in the middle.
std::vector<QByteArray> SplitStatusRecords(const QByteArray& data, const QString& source);

// "No Status", "Advisory", "Warning", "Error", or "Unknown" for any other type.
QString StatusTypeText(int type);

// The key a status message ID has in the message table and in STATUS_ID_DESCRIPTION's
// Integer parameter: the ID below 0x8000, else ID - 65535, which the Integer encoding of
// a GET turns back into the ID itself on the wire.
int32_t StatusMessageKey(uint16_t id);

// The standard's text for a key; nothing when the key is not in the table.
std::optional<QString> StatusTableText(int32_t key);

// What the placeholders stand for besides plain numbers: the description of sensor
// `number` of the message's sub-device ("Sensor %d"), the description of slot ID `id`
// ("%L").
struct StatusPlaceholders {
    std::function<QString(uint16_t number)> sensorDescription;
    std::function<QString(uint16_t id)> slotDescription;
};

// Fills "%d", "%x" and "%L" of `text`: the first placeholder takes value 1, every later
// one value 2. "%d" after the word "Sensor" is the sensor's description; an unknown
// letter repeats the previous placeholder's replacement. Leading and trailing spaces of
// the result are removed.
QString FillStatusText(const QString& text, uint16_t value1, uint16_t value2,
                       const StatusPlaceholders& sources);

}  // namespace qel
