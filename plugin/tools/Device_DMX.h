// How a fixture listens to the DMX line: its start address and personality, and the
// footprint that follows from them. A change is sent to the fixture at once; Slots lists
// what the fixture says each of its slots does.
#pragma once

#include "tools/ToolView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qel {

class HCF_Combo;
class HCF_Text;

class Device_DMX : public ToolView {
    Q_OBJECT
  public:
    inline static const QString kName = QStringLiteral("Device_DMX");

    explicit Device_DMX(QWidget* parent = nullptr);

  protected:
    void Initialise() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void PersonChange(int32_t personality);
    void AddressEntered(const QString& text);
    void SlotsClick();
    void ShowFootprint();
    // Closes the view with `code` once the event that failed has ended.
    void Die(int32_t code);

    QLabel* model_;
    QLabel* deviceLabel_;
    QComboBox* comboPerson_;
    QLineEdit* textAddress_;
    QLineEdit* textFootprint_;
    QPushButton* slots_;
    QTimer* timerDie_;
    HCF_Combo* selectPerson_;
    HCF_Text* ipAddress_;
    bool ready_ = false;
};

}  // namespace qel
