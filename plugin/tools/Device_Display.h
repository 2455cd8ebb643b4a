// A fixture's display: its intensity on a slider in percent and its inversion (off, on,
// automatic). A change is sent to the fixture at once.
#pragma once

#include "tools/ToolView.h"

#include <array>

class QGroupBox;
class QRadioButton;
class QSlider;

namespace qel {

class Device_Display : public ToolView {
    Q_OBJECT
  public:
    inline static const QString kName = QStringLiteral("Device_Display");

    explicit Device_Display(QWidget* parent = nullptr);

  protected:
    void Initialise() override;

  private:
    void IntensityChange(int percent);
    void OptionClick(int index);
    void ShowInvert(int value);

    QSlider* slider_;
    QGroupBox* frameInvert_;
    std::array<QRadioButton*, 3> options_{};
    bool initialised_ = false;
    int lastIntensity_ = 0;
    int shownInvert_ = -1;  // what the fixture holds, shown again after a refusal
};

}  // namespace qel
