// The control window of one remote device: its root device and sub-devices, the parameters
// the selected one supports (double-clicking one shows, edits or opens the view that
// handles it), identify on and off, the device labels and the DMX settings.
#pragma once

#include "forms/HCF_View.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace qel {

class HCF_List;
class RDM_Call;
class RDM_Device;
class RDM_SubDev;

class Device_Manage : public HCF_Dialog {
    Q_OBJECT

  public:
    static inline const QString kName = QStringLiteral("Device_Manage");

    explicit Device_Manage(QWidget* parent = nullptr);

    // The parameter row's colour: manufacturer-specific red, from 0x7FE0 black, required
    // blue, other supported green.
    static QColor RowColour(const RDM_Call& call);
    // "Sub Dev 007", "Root Device" for 0, with ";" and the label when it has one.
    static QString SubDevText(int index, const QString* label);

  private:
    void Initialise() override;
    void LoadParams();
    void UpdateDMXButton();
    void UpdateMessages();
    RDM_SubDev* Selected() const;
    QString SubDevRow(RDM_SubDev& sd);
    void ShowIdentify(bool on);
    bool IdentifyOn() const;

    void EditLabel(RDM_SubDev& sd);
    void Identify(int index);
    void OpenDMX();
    void ParamsDblClick(int32_t key);
    void Act(RDM_Call& call);
    void SubDevClickL(int32_t key);
    void SubDevClickR(int32_t key);
    void ShowRequiredClick();
    void DMXClick();
    void ExitClick();
    // Shows `text` in a message box titled `title`, information icon, OK only.
    void Tell(const QString& title, const QString& text);

    QPointer<RDM_Device> device_;
    int selected_ = 0;
    HCF_List* params_;
    HCF_List* subDevs_;
    QTreeWidget* paramsView_;
    QTreeWidget* subDevsView_;
    QPushButton* messages_;
    QCheckBox* showRequired_;
    QPushButton* identifyOff_;  // index 0
    QPushButton* identifyOn_;   // index 1
    QPushButton* dmx_;
    QLabel* firmware_;
    QLabel* maker_;
    QLabel* model_;
};

}  // namespace qel
