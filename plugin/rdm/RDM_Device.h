// One remote device found by discovery: its UID, root DEVICE_INFO, manufacturer and its
// sub-devices 0..N, which it owns.
#pragma once

#include "rdm/RdmDeviceInfo.h"

#include "forms/HCF_Data.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace qel {

class RDM_SubDev;

class RDM_Device : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    explicit RDM_Device(QObject* parent = nullptr);

    QString DataClass() const override { return QStringLiteral("RDM_Device"); }

    // Reads the UID and root DEVICE_INFO of device `deviceIndex` and builds every
    // sub-device. Failures that stop it reach the caller as 4611.
    void Initialise(int deviceIndex);

    int Token() const { return device_; }
    QString UID() const;                                 // "AA BB : CC DD EE FF"
    const QString& UIDText() const { return uidText_; }  // "AA BB CC DD EE FF"
    const QByteArray& UIDBytes() const { return uid_; }

    // Root DEVICE_INFO fields, as the device shows them.
    QString PROTOCOL_VERSION() const;  // "1.0"
    int32_t DEVICE_MODEL_ID() const { return info_.deviceModelId(); }
    QString PRODUCT_CATEGORY() const;  // the category text alone
    int32_t SOFTWARE_VERSION_ID() const { return info_.softwareVersionId(); }
    int SUB_DEVICE_COUNT() const;  // N, the highest sub-device index held
    const Rdm::DeviceInfo& Info() const { return info_; }

    // MANUFACTURER_LABEL when the root offers it, else the name of the UID's manufacturer
    // ID; asked once, then cached.
    QString DEVICE_MANUFACTURER();

    // One queued message of status type `statusType`: its PID and parameter data.
    QByteArray Queue(int statusType);

    // True once the device's or any sub-device's latch was set.
    bool Fault() const;
    void SetFault(bool value) { fault_ = fault_ || value; }

    // Sub-device `index` (0 = root); nullptr outside 0..SUB_DEVICE_COUNT.
    RDM_SubDev* SubDev(int index) const;

  private:
    int device_ = 0;
    QByteArray uid_;
    QString uidText_;
    QString manufacturer_;
    Rdm::DeviceInfo info_;
    std::vector<RDM_SubDev*> subDevices_;  // children of this object
    bool fault_ = false;
};

}  // namespace qel
