// A fixture's real-time clock as a running analogue clock and a date-and-time field. The
// fixture's clock is read once, when the view opens; from then on the view counts the
// seconds itself. The person sets the fixture's clock to a picked time or to the
// computer's, optionally for every device of the fixture's manufacturer at once.
#pragma once

#include "tools/ToolView.h"

#include <QDateTime>

#include <cstdint>

class QDateTimeEdit;
class QPushButton;
class QTimer;

namespace qel {

class AngularGauge;
class BroadcastBox;

class Device_Clock : public ToolView {
    Q_OBJECT
  public:
    inline static const QString kName = QStringLiteral("Device_Clock");

    explicit Device_Clock(QWidget* parent = nullptr);

  protected:
    void Initialise() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QDateTime Shown() const { return base_.addSecs(ticks_); }
    void TimeDisplay(const QDateTime& t, bool picker);
    void Tick();
    void Picked(const QDateTime& t);
    void PcTime();
    void Apply();
    void Restart(const QDateTime& base, bool picker);

    AngularGauge* gauge_;
    QDateTimeEdit* pick_;
    QPushButton* pcTime_;
    QPushButton* apply_;
    BroadcastBox* broadcast_;
    QTimer* tick_;
    QDateTime base_;
    int32_t ticks_ = 0;
};

}  // namespace qel
