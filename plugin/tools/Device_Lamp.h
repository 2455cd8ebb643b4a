// A fixture's lamp: its state, on-mode, hours and strikes. A change is sent to the fixture
// at once; Refresh reads everything again without sending anything back.
#pragma once

#include "tools/ToolView.h"

#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qel {

class HCF_Combo;
class HCF_Text;

class Device_Lamp : public ToolView {
    Q_OBJECT
  public:
    inline static const QString kName = QStringLiteral("Device_Lamp");

    explicit Device_Lamp(QWidget* parent = nullptr);

  protected:
    void Initialise() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    enum Index { State = 1, Mode, Hours, Strikes };
    struct Parameter {
        int32_t pid = 0;
        bool offered = false;
    };

    void UpdateFields();
    void RefreshClick();
    // A changed setting: SET `pid` with `value`; a refusal is told under `title` and the
    // control is put back by `revert`.
    void Change(const QString& procedure, const QString& title, int32_t pid, int32_t value,
                bool isByte, const std::function<void()>& revert);
    void Unsupported(QWidget* control);

    QComboBox* comboState_;
    QComboBox* comboMode_;
    QLineEdit* textHours_;
    QLineEdit* textStrike_;
    QPushButton* refresh_;
    HCF_Combo* selectState_;
    HCF_Combo* selectMode_;
    HCF_Text* inputHours_;
    HCF_Text* inputStrike_;
    QTimer* watchdog_;
    std::array<Parameter, 5> table_{};  // 1..4
    bool updating_ = false;
    int32_t closeCode_ = 0;
};

}  // namespace qel
