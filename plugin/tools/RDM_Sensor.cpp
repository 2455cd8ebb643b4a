/*
 * Reads one sensor of a sub-device through its RDM calls. Initialise stores the sub-device and a
 * zero-based sensor number, GETs SENSOR_DEFINITION, derives the display scale from its unit and
 * prefix, then takes a first reading through Update. Request sends each GET or SET with the sensor
 * number as its byte argument and returns the answer's bytes, finding the PID's call through Call.
 * Each public method runs its work under a Handler and gives false when the run yields no value.
 */
#include "tools/RDM_Sensor.h"

#include "core/ErrHandler.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCatalogue.h"

namespace qel {

using namespace ErrTrap;
namespace Pid = Rdm::Pid;

RDM_Sensor::RDM_Sensor(QObject* parent) : QObject(parent) {}

// A sensor with no sub-device set yet takes the same path as a PID the sub-device does not list.
RDM_Call* RDM_Sensor::Call(int32_t pid) const {
    RDM_Call* call = subDev_ != nullptr ? subDev_->ItemPID(pid) : nullptr;
    if (call == nullptr) {
        LocalError(Rdm::Lookup(pid).description + QStringLiteral(" is not offered by the device"));
    }
    return call;
}

// SENSOR_DEFINITION and SENSOR_VALUE both take the sensor number as one byte, so `set` only picks
// whether the call's SetValue or GetValue runs.
QByteArray RDM_Sensor::Request(int32_t pid, bool set) {
    RDM_Call* call = Call(pid);
    const Rdm::Value number = Rdm::Value::Byte(number_);
    const Rdm::Value answer = set ? call->SetValue(number) : call->GetValue(number);
    // These answers carry data: a void one follows a local error that the call has shown
    // already, and ends this request without a second message.
    if (answer.isVoid()) {
        throw PluginError(ErrSYS_Local, call->Description(), ErrText(ErrSYS_Local), true);
    }
    return answer.toBytes();
}

bool RDM_Sensor::Initialise(RDM_SubDev* subDev, int index) {
    Handler h{QStringLiteral("RDM_Sensor.Initialise"),
              {On(ErrRDM_Response_Transac, ErrRDM_Response_Missing)
                   .ask(QStringLiteral("Remote Equipment Sensor"))
                   .raise(ErrSYS_SubDev),
               On(ErrSYS_Comms).passOn()}};
    return h
        .run([&] {
            subDev_ = subDev;
            // The caller counts sensors from 1 and the wire from 0: index 1 asks for sensor 0.
            number_ = static_cast<uint8_t>(index - 1);
            const QByteArray data = h.step([&] { return Request(Pid::SensorDefinition, false); });
            definition_ = ParseSensorDefinition(data, QStringLiteral("Sensor Definition"));
            // The scale needs the parsed unit and prefix; until here scale_ holds the unit-0,
            // prefix-0 default.
            scale_ = SensorScaleFor(definition_.unit, definition_.prefix);
            h.step([&] { Update(false); });
            return true;
        })
        .value_or(false);
}

bool RDM_Sensor::Update(bool reset) {
    Handler h{QStringLiteral("RDM_Sensor.Update"), {Otherwise().passOn()}};
    return h
        .run([&] {
            const QByteArray data = Request(Pid::SensorValue, reset);
            // A reading cut short is refused before anything of it is kept.
            const SensorReading reading = ParseSensorValue(data, QStringLiteral("Sensor Value"));
            // Raw bytes are compared, not scaled figures; the first call finds valueData_ empty
            // and so reports a change.
            const bool changed = data != valueData_;
            valueData_ = data;
            reading_ = reading;
            return changed;
        })
        .value_or(false);
}

bool RDM_Sensor::RecordNow() {
    Handler h{QStringLiteral("RDM_Sensor.RecordNow"), {Otherwise().passOn()}};
    return h
        .run([&] {
            // Testing HasCall first avoids the local error Call would report, so a missing
            // RECORD_SENSORS just gives false.
            if (subDev_ == nullptr || !subDev_->HasCall(Pid::RecordSensors)) return false;
            Call(Pid::RecordSensors)->SetValue(Rdm::Value::Byte(number_));
            return true;
        })
        .value_or(false);
}

}  // namespace qel
