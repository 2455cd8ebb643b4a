/*
 * Shows the progress of a firmware upgrade in a dialog. Initialise starts a timer, and each tick
 * polls Client::QEL_ProgStatus and feeds the number to a ProgressWatch. Show then copies what the
 * watch reports into the labels, the bar and the busy pointer. When the watch says the run has
 * ended, or the poll fails, Stop halts the timer and enables the Close button. That button's
 * enabled state is what closeEvent and mousePressEvent check before they let the window go.
 */
#include "core/Config_Prog.h"

#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/UiServices.h"
#include "core/ViewArt.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qel {

Config_Prog::Config_Prog(QWidget* parent) : HCF_Dialog(parent) {
    setWindowTitle(QStringLiteral("Firmware Upgrade"));

    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("Progress_Upload"));
    // The bar runs from 0 to 100 and is set from watch_.bar(). Its own text is hidden because
    // percent_ shows the figure beside it.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    percent_ = new QLabel(QStringLiteral("0 %"));
    percent_->setObjectName(QStringLiteral("Label_Percent"));
    percent_->setMinimumWidth(48);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("Label_Status"));
    status_->setTextFormat(Qt::PlainText);
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    configuring_ = new QLabel(QStringLiteral("The unit is installing its new firmware"));
    configuring_->setObjectName(QStringLiteral("Label_Configuring"));
    configuring_->setVisible(false);
    success_ = new QLabel;
    success_->setObjectName(QStringLiteral("Image_Success"));
    success_->setPixmap(ViewArt::SuccessMark());
    success_->setVisible(false);
    wait_ = new QLabel(QStringLiteral("Please Wait"));
    wait_->setObjectName(QStringLiteral("Label_Wait"));

    close_ = new QPushButton(QStringLiteral("Close"));
    close_->setObjectName(QStringLiteral("Button_Close"));
    close_->setToolTip(QStringLiteral("Close Window"));
    // Stays disabled until Stop() runs. While it is off, closeEvent refuses every close, including
    // one from the window frame.
    close_->setEnabled(false);
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerUpdate"));
    // Nothing polls until Initialise() starts the timer.
    timer_->setInterval(ProgressWatch::kPollMs);
    connect(timer_, &QTimer::timeout, this, &Config_Prog::TimerUpdate);

    auto* progress = new QHBoxLayout;
    progress->addWidget(bar_, 1);
    progress->addWidget(percent_);
    auto* texts = new QVBoxLayout;
    texts->addWidget(status_);
    texts->addWidget(configuring_);
    texts->addWidget(wait_);
    auto* middle = new QHBoxLayout;
    middle->addLayout(texts, 1);
    middle->addWidget(success_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(progress);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    setMinimumWidth(360);
}

void Config_Prog::Initialise() {
    timer_->start();
}

void Config_Prog::TimerUpdate() {
    using namespace ErrTrap;
    const QString uploadTitle = QStringLiteral("Firmware image upload");
    // The opener reports what this window has not shown already.
    const auto close = [this](const PluginError& e) { BugOut(e); };
    // Connection and missing-response failures go straight to BugOut. A missing unit or an
    // unusable file is first shown under the upload title. Anything else is shown and absorbed, so
    // the tick ends quietly. A local error is not taken by this Otherwise, because the built-in
    // case shows and absorbs it.
    Handler h{kName + QStringLiteral(".TimerUpdate_Timer"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing).then(close),
               On(ErrAPI_DeviceMissig, ErrAPI_ProgFile_Compat, ErrAPI_ProgFile_Corrupt)
                   .show(uploadTitle)
                   .then(close),
               Otherwise().show().absorb()}};
    h.runInEvent([&] {
        int32_t progress = 0;
        try {
            progress = Client::QEL_ProgStatus();
        } catch (...) {
            // Stop before rethrowing, so that whichever case the handler picks, the timer no
            // longer fires and the window can be closed.
            Stop();
            throw;
        }
        // Tick takes the raw status and reports whether the run is over. Show runs before Stop, so
        // the final state is on screen when the timer halts.
        const bool ended = watch_.Tick(progress);
        Show();
        if (ended) {
            Stop();
            Ui().beep();
        }
    });
}

void Config_Prog::Show() {
    status_->setText(watch_.statusText());
    status_->setVisible(watch_.statusVisible());
    configuring_->setVisible(watch_.configuringLine());
    // An empty percentText keeps the label's previous figure instead of blanking it.
    percent_->setText(watch_.percentText().isEmpty() ? percent_->text() : watch_.percentText());
    bar_->setValue(watch_.bar());
    success_->setVisible(watch_.successPicture());
    // busy_ mirrors the pointer last requested, so setBusyPointer is called only when the watch's
    // wish changes, and Stop can undo it exactly once.
    if (watch_.busyPointer() != busy_) {
        busy_ = watch_.busyPointer();
        Ui().setBusyPointer(busy_);
    }
}

void Config_Prog::Stop() {
    timer_->stop();
    // Nothing to wait for any more: the person may close the window.
    wait_->setVisible(false);
    close_->setEnabled(true);
    // Resets the pointer only if this window made it busy; otherwise it is left alone.
    if (busy_) {
        busy_ = false;
        Ui().setBusyPointer(false);
    }
}

void Config_Prog::closeEvent(QCloseEvent* event) {
    // While the run goes on the unit must not be talked to, and the opener probes it
    // as soon as this window is gone: it stays until the upgrade has ended.
    if (!close_->isEnabled()) {
        event->ignore();
        return;
    }
    HCF_Dialog::closeEvent(event);
}

void Config_Prog::mousePressEvent(QMouseEvent* event) {
    HCF_Dialog::mousePressEvent(event);
    // Once the run has ended, a click on the window's background closes it.
    if (close_->isEnabled()) close();
}

}  // namespace qel
