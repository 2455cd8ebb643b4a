// One sensor of a remote device: its definition, read once, and the latest reading, with
// every raw figure scaled to the unit a person reads. It can reset the sensor's stored
// values and ask the device to record the present one.
#pragma once

#include "forms/HCF_Data.h"
#include "tools/SensorData.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

namespace qel {

class RDM_Call;
class RDM_SubDev;

class RDM_Sensor : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    explicit RDM_Sensor(QObject* parent = nullptr);

    QString DataClass() const override { return QStringLiteral("RDM_Sensor"); }

    // Reads the definition of sensor number index - 1 of `subDev` (which outlives the
    // sensor) and a first value. False when a local error ended it (it was shown).
    bool Initialise(RDM_SubDev* subDev, int index);

    int Number() const { return number_; }  // the E1.20 sensor number
    int TypeRef() const { return definition_.type; }
    bool HasDelta() const { return definition_.hasDelta; }
    bool Recorder() const { return definition_.recorder; }
    double RangeMin() const { return Scaled(definition_.rangeMin); }
    double RangeMax() const { return Scaled(definition_.rangeMax); }
    double LimitMin() const { return Scaled(definition_.normalMin); }
    double LimitMax() const { return Scaled(definition_.normalMax); }
    const QString& Description() const { return definition_.description; }
    double ValueNow() const { return Scaled(reading_.present); }
    double ValueMin() const { return Scaled(reading_.lowest); }
    double ValueMax() const { return Scaled(reading_.highest); }
    double ValueRec() const { return Scaled(reading_.recorded); }
    QString TypeName() const { return SensorTypeName(definition_.type); }
    const QString& UnitName() const { return scale_.unitName; }
    QString UnitDesc() const { return SensorUnitDesc(definition_.unit); }
    int Exponent() const { return scale_.exponent; }

    // Reads the values (reset false) or resets the lowest, highest and recorded values
    // (reset true). True when the value data differs from what was held.
    bool Update(bool reset);
    // Asks the device to record the present value: false, with nothing sent, when the
    // sub-device does not offer RECORD_SENSORS.
    bool RecordNow();
    // A scaled figure as the sensor shows it.
    QString Str(double value) const { return SensorStr(value, definition_.prefix); }

  private:
    double Scaled(int16_t raw) const { return ScaledFigure(raw, scale_.exponent); }
    // The sub-device's call for `pid`; a local error when it has none.
    RDM_Call* Call(int32_t pid) const;
    // The parameter data of a GET or SET of `pid` for this sensor.
    QByteArray Request(int32_t pid, bool set);

    RDM_SubDev* subDev_ = nullptr;  // not owned: the sub-device owns its sensors
    uint8_t number_ = 0;
    SensorDefinition definition_;
    SensorScale scale_ = SensorScaleFor(0, 0);
    QByteArray valueData_;
    SensorReading reading_;
};

}  // namespace qel
