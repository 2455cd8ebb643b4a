// Resets a fixture, warm or cold, on its own or together with every device of its
// manufacturer on the line.
#pragma once

#include "tools/ToolView.h"

#include <array>

class QPushButton;
class QRadioButton;

namespace qel {

class BroadcastBox;

class Device_Reset : public ToolView {
    Q_OBJECT
  public:
    inline static const QString kName = QStringLiteral("Device_Reset");

    explicit Device_Reset(QWidget* parent = nullptr);

  protected:
    void Initialise() override;

  private:
    void ResetClick();

    std::array<QRadioButton*, 2> modes_{};
    QPushButton* reset_;
    BroadcastBox* broadcast_;
};

}  // namespace qel
