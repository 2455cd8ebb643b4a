// One sub-device of a remote device (sub-device 0 is the root device): the parameters it
// supports, each an RDM_Call, sorted by PID, and a cache of its DEVICE_INFO with an
// accessor per field. The accessors only read the cache.
#pragma once

#include "rdm/RdmDeviceInfo.h"

#include "forms/HCF_Data.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace qel {

class RDM_Call;
class RDM_Sensor;

class RDM_SubDev : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    explicit RDM_SubDev(QObject* parent = nullptr);

    QString DataClass() const override { return QStringLiteral("RDM_SubDev"); }

    // Builds the parameter list, asking the device in a fixed order. False when a local
    // error ended it (it was shown).
    bool Initialise(int deviceIndex, int subDevice);
    // Reads DEVICE_INFO again into the cache.
    void Refresh();

    int Token() const { return device_; }
    int Index() const { return subDevice_; }
    RDM_SubDev* Self() { return this; }

    // DEVICE_INFO fields from the cache, written as the sub-device shows them.
    QString RDM_PROTOCOL_VERSION() const;  // "1.00"
    QString DEVICE_MODEL_ID() const;       // unsigned decimal
    QString PRODUCT_CATEGORY() const;      // "$0101 - Luminary - Fixed"
    QString SOFTWARE_VERSION_ID() const;   // signed decimal
    int DMX512_FOOTPRINT() const { return info_.dmx512Footprint(); }
    int DMX512_PERSONALITY_USED() const { return info_.personalityUsed(); }
    int DMX512_PERSONALITY_COUNT() const { return info_.personalityCount(); }
    int DMX512_START_ADDRESS() const { return info_.dmx512StartAddress(); }
    int SUB_DEVICE_COUNT() const { return info_.subDeviceCount(); }
    int SENSOR_COUNT() const { return info_.sensorCount(); }
    const Rdm::DeviceInfo& Info() const { return info_; }

    int CallCount() const { return static_cast<int>(calls_.size()); }
    bool HasCall(int32_t pid) const { return ItemPID(pid) != nullptr; }
    RDM_Call* ItemPID(int32_t pid) const;   // nullptr when the sub-device has none
    RDM_Call* ItemSeq(int position) const;  // 1-based; nullptr outside 1..CallCount

    // A latch: once set it stays set.
    bool Fault() const { return fault_; }
    void SetFault(bool value) { fault_ = fault_ || value; }

    // Sensor `index` (1..SENSOR_COUNT), made and initialised on first use and kept;
    // another index fails with the local error "Sensor Item Requested is out of range".
    RDM_Sensor* SensorItem(int index);

  private:
    void BuildCalls();
    // Reads DEVICE_INFO; a reply too short to hold its fields fails with 4117.
    Rdm::DeviceInfo ReadDeviceInfo();

    int device_ = 0;
    int subDevice_ = 0;
    Rdm::DeviceInfo info_;
    std::vector<RDM_Call*> calls_;  // children of this object
    bool fault_ = false;
    std::map<int, RDM_Sensor*> sensors_;  // children of this object, by index
};

}  // namespace qel
