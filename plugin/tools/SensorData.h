// E1.20 sensors as plain data: the fields of SENSOR_DEFINITION and SENSOR_VALUE, the unit
// a person reads with the power of ten that goes with it, the names of sensor types and
// units, and the display form of a scaled figure. Pure functions: nothing is sent.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qel {

// SENSOR_DEFINITION up to the recorded-value support byte; the description follows.
inline constexpr int kSensorDefinitionFixedSize = 13;
// SENSOR_VALUE: sensor number and four 16-bit figures.
inline constexpr int kSensorValueSize = 9;

struct SensorDefinition {
    uint8_t number = 0;
    uint8_t type = 0;
    uint8_t unit = 0;
    uint8_t prefix = 0;
    int16_t rangeMin = 0, rangeMax = 0;
    int16_t normalMin = 0, normalMax = 0;
    bool recorder = false;  // recorded value supported
    bool hasDelta = false;  // lowest and highest values supported
    QString description;    // one character per byte; a final code-0 byte dropped
};

// Definition data shorter than its fixed part fails with ErrRDM_Response_Format under
// `source`.
SensorDefinition ParseSensorDefinition(const QByteArray& data, const QString& source);

struct SensorReading {
    uint8_t number = 0;
    int16_t present = 0, lowest = 0, highest = 0, recorded = 0;
};

// Value data shorter than kSensorValueSize fails with ErrRDM_Response_Format under
// `source`; bytes beyond it are ignored.
SensorReading ParseSensorValue(const QByteArray& data, const QString& source);

// The display unit and the power of ten every raw figure is multiplied by.
struct SensorScale {
    QString unitName;
    int exponent = 0;
};
SensorScale SensorScaleFor(int unit, int prefix);

// raw × 10^exponent.
double ScaledFigure(int16_t raw, int exponent);

// The E1.20 name of a sensor type, or "Not Defined (<code>)".
QString SensorTypeName(int type);
// What a unit measures, or "Not Defined (<code>)".
QString SensorUnitDesc(int unit);
// A scaled figure for display: fixed 1, 2 or 3 decimals for the prefix codes 1, 2 and 3,
// else the shortest form that reads back as the same double.
QString SensorStr(double value, int prefix);

}  // namespace qel
