// The discovery window: starts the unit's discovery of the devices on the line, lists each
// device as the unit finds it, builds the device models when discovery ends (each row then
// shows the device's model description), and opens the device manager on a double-click.
// It owns the device models; a new discovery replaces them when it finishes.
#pragma once

#include "forms/HCF_View.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class QCloseEvent;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace qel {

class HCF_List;
class RDM_Device;

class Device_Select : public HCF_Dialog {
    Q_OBJECT

  public:
    static inline const QString kName = QStringLiteral("Device_Select");

    explicit Device_Select(QWidget* parent = nullptr);
    ~Device_Select() override;

    // The device model of row `index` (1-based), nullptr when none is built.
    RDM_Device* Device(int index) const;
    int DeviceCount() const { return static_cast<int>(devices_.size()); }
    // True while the device models are being built.
    bool Building() const { return building_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Initialise() override;
    void ResetClick();
    void ReDiscoverTick();
    void CycleTick();
    void Poll();
    void BuildDevices(int count);
    void DeviceListDblClick(int32_t key);
    // Draws the row of the device being read in bold.
    void MarkRow(int key, bool reading);
    void StopAll();

    HCF_List* list_;
    QTreeWidget* devicesView_;
    QPushButton* reset_;
    QPushButton* exit_;
    QLabel* progress_;
    QTimer* reDiscover_;
    QTimer* cycleTime_;
    int listed_ = 0;
    std::vector<QPointer<RDM_Device>> devices_;  // index 0 is row 1
    int selected_ = 0;
    bool building_ = false;
    bool modelsListed_ = false;  // the rows are those of the device models held
    bool closeAsked_ = false;    // the person asked to leave while the models were built
};

}  // namespace qel
