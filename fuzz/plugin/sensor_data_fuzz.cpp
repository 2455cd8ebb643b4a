// Fuzz target: SENSOR_DEFINITION and SENSOR_VALUE parameter data as the sensor model
// reads them, then what the sensor view does with them: the unit and its power of ten,
// the names, the display form of every figure and the gauge scale over the range. The
// first byte picks how the rest splits into definition and value data. Short data is
// refused with the format error; everything else must decode without reading past it.
#include "core/ErrTrap.h"
#include "core/PluginError.h"
#include "tools/CFG_Ranges.h"
#include "tools/SensorData.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t split = std::min<size_t>(data[0], size - 1);
    const QByteArray definition(reinterpret_cast<const char*>(data + 1),
                                static_cast<qsizetype>(split));
    const QByteArray value(reinterpret_cast<const char*>(data + 1 + split),
                           static_cast<qsizetype>(size - 1 - split));
    using qel::ErrTrap::ErrRDM_Response_Format;

    qel::SensorDefinition d;
    try {
        d = qel::ParseSensorDefinition(definition, QStringLiteral("Sensor Definition"));
        Check(definition.size() >= qel::kSensorDefinitionFixedSize);
        Check(d.description.size() <= definition.size() - qel::kSensorDefinitionFixedSize);
    } catch (const qel::PluginError& e) {
        Check(e.number() == ErrRDM_Response_Format);
        Check(definition.size() < qel::kSensorDefinitionFixedSize);
    }
    const qel::SensorScale scale = qel::SensorScaleFor(d.unit, d.prefix);
    Check(!scale.unitName.isEmpty());
    Check(scale.exponent >= -21 && scale.exponent <= 15);
    Check(!qel::SensorTypeName(d.type).isEmpty());
    Check(!qel::SensorUnitDesc(d.unit).isEmpty());

    try {
        const qel::SensorReading r = qel::ParseSensorValue(value, QStringLiteral("Sensor Value"));
        Check(value.size() >= qel::kSensorValueSize);
        for (int16_t raw : {r.present, r.lowest, r.highest, r.recorded}) {
            const double v = qel::ScaledFigure(raw, scale.exponent);
            Check(std::isfinite(v));
            Check(!qel::SensorStr(v, d.prefix).isEmpty());
        }
    } catch (const qel::PluginError& e) {
        Check(e.number() == ErrRDM_Response_Format);
        Check(value.size() < qel::kSensorValueSize);
    }

    const double min = qel::ScaledFigure(d.rangeMin, scale.exponent);
    const double max = qel::ScaledFigure(d.rangeMax, scale.exponent);
    qel::CFG_Ranges ranges;
    try {
        ranges.Initialise(min, max);
        Check(max > min);
        Check(ranges.Delta() > 0);
        Check(ranges.ScaleMin() <= min && ranges.ScaleMax() >= max);
        Check(ranges.Intervals() >= 1);
    } catch (const qel::PluginError& e) {
        Check(e.number() == qel::kErrOverflow);
        Check(!(max > min));
    }
    return 0;
}
