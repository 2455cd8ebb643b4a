// One RDM parameter of one sub-device of one remote device: its name and flags from the
// catalogue (or, for a manufacturer-specific PID, from the device's PARAMETER_DESCRIPTION),
// and GET/SET requests that convert between typed values and parameter data.
#pragma once

#include "rdm/RdmValue.h"

#include "forms/HCF_Data.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace qel {

class RDM_Call : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    explicit RDM_Call(QObject* parent = nullptr);

    QString DataClass() const override { return QStringLiteral("RDM_Call"); }

    // Stores the four values and fills description, getable and setable; a
    // manufacturer-specific PID asks the device for its PARAMETER_DESCRIPTION.
    void Initialise(int deviceIndex, int subDevice, int32_t pid, bool required);

    RDM_Call* Self() { return this; }
    int32_t PID() const { return pid_; }
    int Token() const { return device_; }  // the device index
    int SubDevice() const { return subDevice_; }
    const QString& Description() const { return description_; }
    bool Getable() const { return getable_; }
    bool Setable() const { return setable_; }
    bool Required() const { return required_; }
    bool ManSpec() const;

    // GET with `value` as the parameter (nothing passed when empty); the decoded response,
    // or Void after a local error that was shown.
    Rdm::Value GetValue(const std::optional<Rdm::Value>& value = std::nullopt);
    // SET; `broadcast` sends to device index 0 instead of the call's device.
    Rdm::Value SetValue(const std::optional<Rdm::Value>& value = std::nullopt,
                        bool broadcast = false);

  private:
    void LoadProprietoryPID();

    int device_ = 0;
    int subDevice_ = 0;
    int32_t pid_ = 0;
    QString description_;
    bool getable_ = false;
    bool setable_ = false;
    bool required_ = false;
};

}  // namespace qel
