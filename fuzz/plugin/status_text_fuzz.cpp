// Fuzz target: filling the placeholders of a status message text, as a manufacturer's
// STATUS_ID_DESCRIPTION or the standard's table gives it. The first four bytes are the
// two data values, the rest the text (one character per byte). The filled text has no
// blank at either end, holds no "%" that the text did not put there outside a
// placeholder, and asks the sensor and slot sources only for the two values.
#include "rdm/StatusText.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint16_t value1 = static_cast<uint16_t>(data[0] << 8 | data[1]);
    const uint16_t value2 = static_cast<uint16_t>(data[2] << 8 | data[3]);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 4),
                                             static_cast<qsizetype>(size - 4));

    qel::StatusPlaceholders sources;
    int asked = 0;
    auto check = [&](uint16_t v) {
        Check(v == value1 || v == value2);
        ++asked;
    };
    sources.sensorDescription = [&](uint16_t n) {
        check(n);
        return QStringLiteral("Lamp Temp");
    };
    sources.slotDescription = [&](uint16_t id) {
        check(id);
        return QStringLiteral("Colour Wheel");
    };
    const QString filled = qel::FillStatusText(text, value1, value2, sources);
    Check(!filled.startsWith(QLatin1Char(' ')) && !filled.endsWith(QLatin1Char(' ')));
    Check(asked <= text.count(QLatin1Char('%')));
    Check(!filled.contains(QLatin1Char('%')));
    if (!text.contains(QLatin1Char('%'))) {
        qsizetype first = 0, last = text.size();
        while (first < last && text[first] == QLatin1Char(' '))
            ++first;
        while (last > first && text[last - 1] == QLatin1Char(' '))
            --last;
        Check(filled == text.mid(first, last - first));
    }
    return 0;
}
