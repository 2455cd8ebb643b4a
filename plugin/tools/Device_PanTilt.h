// A moving fixture's pan and tilt: inverted pan, inverted tilt, pan and tilt swapped. A
// change is sent to the fixture at once.
#pragma once

#include "tools/ToolView.h"

#include <array>

class QCheckBox;

namespace qel {

class Device_PanTilt : public ToolView {
    Q_OBJECT
  public:
    inline static const QString kName = QStringLiteral("Device_PanTilt");

    explicit Device_PanTilt(QWidget* parent = nullptr);

  protected:
    void Initialise() override;

  private:
    void CheckOption(int index, bool ticked);

    std::array<QCheckBox*, 4> checks_{};  // 1..3
    bool initialised_ = false;
};

}  // namespace qel
