// The status message window of a remote device: reads its status messages and lets the
// person page through them one at a time. A refresh adds the newly reported ones.
#pragma once

#include "forms/HCF_View.h"

#include <QPointer>
#include <QString>

#include <array>
#include <vector>

class QLabel;
class QPushButton;

namespace qel {

class RDM_Device;
class RDM_Status;

class Device_Status : public HCF_Dialog {
    Q_OBJECT

  public:
    static inline const QString kName = QStringLiteral("Device_Status");

    explicit Device_Status(QWidget* parent = nullptr);
    int MessageCount() const { return static_cast<int>(messages_.size()); }

  private:
    void Initialise() override;
    void GetMessages(int statusType);
    void ShowMessage(int n);
    void Show(int n);  // ShowMessage under its own handler, for the buttons
    void RefreshClick();

    QPointer<RDM_Device> device_;
    std::vector<RDM_Status*> messages_;  // children of this view
    int current_ = 0;
    QPushButton* home_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* last_;
    QPushButton* refresh_;
    QLabel* status_;
    QLabel* description_;
    std::array<QLabel*, 3> values_{};
    QLabel* subDevId_;
    QLabel* subDevLabel_;
    QLabel* messageNo_;
    QLabel* model_;
};

}  // namespace qel
