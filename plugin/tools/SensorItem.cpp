// The sub-device's sensors come with the sensor model: made on first use, kept after.
#include "core/ErrTrap.h"
#include "rdm/RDM_SubDev.h"
#include "tools/RDM_Sensor.h"

namespace qel {

RDM_Sensor* RDM_SubDev::SensorItem(int index) {
    if (index < 1 || index > SENSOR_COUNT()) {
        ErrTrap::LocalError(QStringLiteral("Sensor Item Requested is out of range"));
    }
    if (const auto it = sensors_.find(index); it != sensors_.end()) return it->second;
    auto* sensor = new RDM_Sensor(this);
    try {
        sensor->Initialise(this, index);
    } catch (...) {
        delete sensor;
        throw;
    }
    sensors_.emplace(index, sensor);
    return sensor;
}

}  // namespace qel
