/*
 * Reads the real-time clock of the current sub-device and shows it on a three-hand gauge and a
 * date-time field. A person can set a new time from the field or from the PC clock. Initialise and
 * Restart set base_ and reset ticks_, and the one-second timer counts ticks_ and redraws from
 * Shown(). Picking a time or taking the PC's time enables Apply, which sends the shown time, as a
 * broadcast when the box is ticked.
 */
#include "tools/Device_Clock.h"

#include "core/ErrHandler.h"
#include "forms/AngularGauge.h"
#include "rdm/RDM_SubDev.h"
#include "tools/BroadcastBox.h"
#include "tools/ToolCalls.h"
#include "tools/ToolFigures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace qel {
namespace {
const QString kTitle = QStringLiteral("Real Time Clock");
constexpr int32_t kRealTimeClock = 0x0603;
const QColor kInk(0x1c, 0x22, 0x30);
}  // namespace

Device_Clock::Device_Clock(QWidget* parent) : ToolView(parent) {
    setWindowTitle(QStringLiteral("Device Clock"));

    gauge_ = new AngularGauge;
    gauge_->setObjectName(QStringLiteral("Gauge_Clock"));
    gauge_->setSweep(90, -360);
    gauge_->setScale(0, 12);
    gauge_->setTicks(1, 0.2);
    gauge_->setOutline(
        QStringLiteral("0,100, 100,0, 900,0, 1000,100, 1000,900, 900,1000, 100,1000, 0,900"));
    gauge_->setNeedleCount(3);
    gauge_->setNeedleStyle(0, 0.5, 9, kInk);
    gauge_->setNeedleStyle(1, 0.78, 6, kInk);
    gauge_->setNeedleStyle(2, 0.88, 2, QColor(0xc0, 0x10, 0x10));
    // TimeDisplay gives needles 1 and 2 the minutes and seconds, hence their 0..60 range; needle 0
    // carries the hours.
    gauge_->setNeedleRange(1, 0, 60);
    gauge_->setNeedleRange(2, 0, 60);
    gauge_->setFixedSize(220, 220);

    pick_ = new QDateTimeEdit;
    pick_->setObjectName(QStringLiteral("Pick_Date"));
    pick_->setDisplayFormat(QStringLiteral("HH:mm:ss    dd MMM yyyy"));
    pick_->setCalendarPopup(true);
    pick_->setAlignment(Qt::AlignCenter);
    connect(pick_, &QDateTimeEdit::dateTimeChanged, this, &Device_Clock::Picked);

    pcTime_ = new QPushButton(QStringLiteral("PC Time"));
    pcTime_->setObjectName(QStringLiteral("Button_PC_Time"));
    pcTime_->setToolTip(QStringLiteral("Update from PC Clock"));
    connect(pcTime_, &QPushButton::clicked, this, &Device_Clock::PcTime);
    apply_ = new QPushButton(QStringLiteral("Apply"));
    apply_->setObjectName(QStringLiteral("Button_Apply"));
    apply_->setToolTip(QStringLiteral("Update Device Clock"));
    // Apply starts disabled, so nothing can be sent before a new time has been chosen.
    apply_->setEnabled(false);
    connect(apply_, &QPushButton::clicked, this, &Device_Clock::Apply);
    for (QPushButton* b : {pcTime_, apply_})
        b->setAutoDefault(false);

    auto* check = new QCheckBox;
    check->setObjectName(QStringLiteral("Check_Broadcast"));
    auto* esta = new QLabel;
    broadcast_ = new BroadcastBox(check, esta, this);

    tick_ = new QTimer(this);
    tick_->setObjectName(QStringLiteral("Timer_Tick"));
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &Device_Clock::Tick);
    // The timer runs from construction, but Tick does nothing until base_ holds a valid time.
    tick_->start();

    auto* face = new QHBoxLayout;
    face->addStretch(1);
    face->addWidget(gauge_);
    face->addStretch(1);

    auto* broadcastRow = new QHBoxLayout;
    broadcastRow->addWidget(check);
    broadcastRow->addWidget(esta);
    broadcastRow->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pcTime_);
    buttons->addWidget(apply_);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton(QStringLiteral("Button_Exit"), QStringLiteral("Back")));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(face);
    layout->addWidget(pick_);
    layout->addLayout(broadcastRow);
    layout->addLayout(buttons);
}

void Device_Clock::closeEvent(QCloseEvent* event) {
    // Stopping the timer here means no Tick redraws the gauge while the window closes.
    tick_->stop();
    ToolView::closeEvent(event);
}

void Device_Clock::Initialise() {
    // The broadcast box takes the sub-device's token as its device, so its mask follows the device
    // this window reads.
    RDM_SubDev& sub = TakeSubDev();
    broadcast_->setDevice(sub.Token());
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".Initialise"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kTitle).raise(ErrSYS_Comms),
               On(ErrRDM_Response_Missing).ask(kTitle).raise(ErrSYS_Device)}};
    h.run([&] {
        const auto now = h.step([&] { return ToolCalls::GetDate(sub, kRealTimeClock); });
        // When the step yields no time, base_ keeps its previous value and the display is not
        // touched.
        if (!now) return;
        base_ = *now;
        ticks_ = 0;
        TimeDisplay(base_, true);
    });
}

void Device_Clock::TimeDisplay(const QDateTime& t, bool picker) {
    // An invalid time leaves both the gauge and the field as they were.
    if (!t.isValid()) return;
    const ClockHands hands = HandsAt(t.time());
    gauge_->setNeedle(0, hands.hours);
    gauge_->setNeedle(1, hands.minutes);
    gauge_->setNeedle(2, hands.seconds);
    gauge_->setCaption(1, hands.pm ? QStringLiteral("PM") : QStringLiteral("AM"));
    if (picker) {
        // Only a person's change of the field is a new time.
        const QSignalBlocker quiet(pick_);
        pick_->setDateTime(t);
    }
}

void Device_Clock::Tick() {
    if (!base_.isValid()) return;
    ++ticks_;
    TimeDisplay(Shown(), true);
}

void Device_Clock::Restart(const QDateTime& base, bool picker) {
    // Stopping and restarting the timer puts the next tick a full second after the new base.
    tick_->stop();
    base_ = base;
    ticks_ = 0;
    TimeDisplay(base_, picker);
    tick_->start();
}

void Device_Clock::Picked(const QDateTime& t) {
    // The field already holds t because the person set it, so only the gauge is redrawn.
    Restart(t, false);
    apply_->setEnabled(true);
    // PC Time is enabled again because the shown time no longer follows the PC clock.
    pcTime_->setEnabled(true);
}

void Device_Clock::PcTime() {
    QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds so the time counts in whole seconds from the moment it was taken.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    Restart(now, true);
    apply_->setEnabled(true);
    apply_->setFocus();
    // PC Time stays disabled until another time is picked, since the field already shows the PC's
    // time.
    pcTime_->setEnabled(false);
}

void Device_Clock::Apply() {
    // Without a sub-device or a valid time there is nothing to send.
    if (!SubDev() || !base_.isValid()) return;
    using namespace ErrTrap;
    // A failed SET leaves Apply enabled, so the person can send the time again.
    Handler h{kName + QStringLiteral(".Button_Apply_Click"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing, ErrRDM_Response_Missing)
                   .ask(kTitle)
                   .absorb(),
               Otherwise().show().absorb()}};
    h.runInEvent([&] {
        // The time is read as shown at the click, ticks included, so the device gets what the
        // window displays.
        const QDateTime t = Shown();
        h.step([&] { ToolCalls::SetDate(*SubDev(), kRealTimeClock, t, broadcast_->ticked()); });
        apply_->setEnabled(false);
    });
}

}  // namespace qel
