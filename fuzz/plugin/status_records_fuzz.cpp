// Fuzz target: STATUS_MESSAGES parameter data as the status model reads it. Data of
// whole records splits into exactly that many records, each of which reads back into
// the bytes it came from; any other length is refused with the format error and nothing
// else.
#include "core/ErrTrap.h"
#include "core/PluginError.h"
#include "rdm/StatusText.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

QByteArray Encode(const qel::StatusRecord& r) {
    QByteArray b;
    b.append(static_cast<char>(r.subDevice >> 8)).append(static_cast<char>(r.subDevice));
    b.append(static_cast<char>(r.type));
    b.append(static_cast<char>(r.id >> 8)).append(static_cast<char>(r.id));
    b.append(static_cast<char>(r.value1 >> 8)).append(static_cast<char>(r.value1));
    b.append(static_cast<char>(r.value2 >> 8)).append(static_cast<char>(r.value2));
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString source = QStringLiteral("Status Messages");
    try {
        const std::vector<QByteArray> records = qel::SplitStatusRecords(bytes, source);
        Check(size % qel::kStatusRecordSize == 0);
        Check(records.size() == size / qel::kStatusRecordSize);
        for (const QByteArray& record : records) {
            const qel::StatusRecord r = qel::ParseStatusRecord(record, source);
            Check(Encode(r) == record);
            Check(!qel::StatusTypeText(r.type).isEmpty());
            const int32_t key = qel::StatusMessageKey(r.id);
            Check(key >= -32767 && key <= 32767);
            if (const auto text = qel::StatusTableText(key)) Check(r.id < 0x8000);
        }
    } catch (const qel::PluginError& e) {
        Check(e.number() == qel::ErrTrap::ErrRDM_Response_Format);
        Check(size % qel::kStatusRecordSize != 0);
        Check(e.source() == source);
    }
    return 0;
}
