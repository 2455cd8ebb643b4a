#include "core/QtUiServices.h"

#include "core/AppInfo.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace qel {
namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The window a box or input box belongs to. A box runs its own event loop, in which a
// window that is closing, or closed and waiting to be deleted, goes away; a box it owned
// would go with it while the box is still being answered. Only a window on screen will
// do: the one in front of the modal chain, else the active one, else none.
QWidget* BoxOwner() {
    for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (candidate == nullptr) continue;
        QWidget* window = candidate->window();
        if (window->isVisible()) return window;
    }
    return nullptr;
}

}  // namespace

MsgAnswer QtUiServices::messageBox(const QString& title, const QString& text, MsgIcon icon,
                                   MsgButtons buttons) {
    // Made on the heap and watched: should its owner go all the same while it is open,
    // the box goes with it as a closed one, and nothing on this stack is freed under it.
    QPointer<QMessageBox> box =
        new QMessageBox(ToQt(icon), title.isEmpty() ? AppInfo::kAppTitle : title, QString(),
                        QMessageBox::NoButton, BoxOwner());
    // Texts come from servers, units, fixtures and the settings file too: never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    switch (buttons) {
        case MsgButtons::Ok:
            box->setStandardButtons(QMessageBox::Ok);
            box->setEscapeButton(QMessageBox::Ok);
            break;
        case MsgButtons::YesNo:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box->setEscapeButton(QMessageBox::No);
            break;
        case MsgButtons::RetryCancel:
            box->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            box->setEscapeButton(QMessageBox::Cancel);
            break;
    }
    // The message must be seen even while the busy pointer is up.
    const bool wasBusy = busy_;
    if (wasBusy) setBusyPointer(false);
    // The box's own loop, as a modal showing of a view: it ends when the box is answered,
    // closed or deleted.
    QEventLoop loop;
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    if (box && box->isVisible()) loop.exec(QEventLoop::DialogExec);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (box) {
        answer = box->standardButton(box->clickedButton());
        delete box;
    }
    if (wasBusy) setBusyPointer(true);
    switch (answer) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Retry:
            return MsgAnswer::Retry;
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        default:
            break;
    }
    if (buttons == MsgButtons::YesNo) return MsgAnswer::No;
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return MsgAnswer::Cancel;
}

std::optional<QString> QtUiServices::inputBox(const QString& title, const QString& prompt,
                                              const QString& initial) {
    bool ok = false;
    QString text = QInputDialog::getText(BoxOwner(), title.isEmpty() ? AppInfo::kAppTitle : title,
                                         prompt, QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
}

void QtUiServices::beep() {
    QApplication::beep();
}

void QtUiServices::setBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void QtUiServices::waitProcessingEvents(std::chrono::milliseconds duration) {
    if (duration.count() <= 0 || QCoreApplication::instance() == nullptr) return;
    // A nested loop sleeps until the timer or an event arrives. A command started from
    // an event inside this loop may run its own wait; this one returns after it.
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace qel
