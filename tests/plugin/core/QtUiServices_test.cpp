#include "core/QtUiServices.h"
#include "support/ViewSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace qel {
namespace {

using namespace std::chrono_literals;

// Runs `act` on the first modal dialog that appears.
void WhenDialogShows(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

QMessageBox* Box(QWidget* w) {
    return qobject_cast<QMessageBox*>(w);
}

TEST(QtUiServicesTest, MessageBoxShowsTitleTextIconAndButtons) {
    QtUiServices ui;
    QString title;
    QString text;
    QMessageBox::Icon icon{};
    WhenDialogShows([&](QWidget* w) {
        title = Box(w)->windowTitle();
        text = Box(w)->text();
        icon = Box(w)->icon();
        Box(w)->button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(ui.messageBox(QStringLiteral("Device Discovery"),
                            QStringLiteral("Local device is not responding"), MsgIcon::Question,
                            MsgButtons::RetryCancel),
              MsgAnswer::Retry);
    EXPECT_EQ(title, QStringLiteral("Device Discovery"));
    EXPECT_EQ(text, QStringLiteral("Local device is not responding"));
    EXPECT_EQ(icon, QMessageBox::Question);
}

TEST(QtUiServicesTest, ClosingTheBoxCountsAsCancelOrNo) {
    QtUiServices ui;
    WhenDialogShows([](QWidget* w) { w->close(); });
    EXPECT_EQ(ui.messageBox(QStringLiteral("T"), QStringLiteral("x"), MsgIcon::Question,
                            MsgButtons::RetryCancel),
              MsgAnswer::Cancel);
    WhenDialogShows([](QWidget* w) { w->close(); });
    EXPECT_EQ(ui.messageBox(QStringLiteral("T"), QStringLiteral("x"), MsgIcon::Question,
                            MsgButtons::YesNo),
              MsgAnswer::No);
}

TEST(QtUiServicesTest, EmptyTitleShowsTheApplicationTitle) {
    QtUiServices ui;
    QString title;
    WhenDialogShows([&](QWidget* w) {
        title = w->windowTitle();
        Box(w)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui.messageBox({}, QStringLiteral("x"), MsgIcon::Critical, MsgButtons::Ok),
              MsgAnswer::Ok);
    EXPECT_EQ(title, QStringLiteral("Norvane-QEL.out"));
}

// Texts in boxes come from servers, units and settings files too: shown as they are,
// never as markup.
TEST(QtUiServicesTest, BoxesShowMarkupAsPlainText) {
    const QString markup = QStringLiteral(
        "Error Code <a href=\"http://x.invalid/\">Click</a> "
        "<h1>Your licence has expired</h1>");
    QtUiServices ui;
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    WhenDialogShows([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            shown = label->text();
            format = label->textFormat();
        }
        test::SaveShot(*w, "core", "QtUiServices_Markup");
        Box(w)->button(QMessageBox::Ok)->click();
    });
    ui.messageBox(QStringLiteral("Checking for Updates"), markup, MsgIcon::Exclamation,
                  MsgButtons::Ok);
    EXPECT_EQ(shown, markup);
    EXPECT_EQ(format, Qt::PlainText);
}

// A window that is closing, or closed and waiting to be deleted, can go away inside a
// box's own event loop: it must not own the box, and a box whose owner goes all the
// same ends as a closed one, taking nothing with it.
TEST(QtUiServicesTest, BoxesBelongToWindowsThatOutliveThem) {
    QtUiServices ui;
    QWidget opener;
    opener.setObjectName(QStringLiteral("Opener"));
    opener.show();
    opener.activateWindow();
    QApplication::setActiveWindow(&opener);

    // The window in front closes, as a view does, and is deleted under the box.
    auto* closing = new QWidget;
    closing->setObjectName(QStringLiteral("Closing"));
    closing->show();
    QApplication::setActiveWindow(closing);
    closing->close();
    QApplication::setActiveWindow(closing);  // the window system has not caught up yet
    closing->deleteLater();
    QPointer<QWidget> closed(closing);
    QString owner = QStringLiteral("none");
    WhenDialogShows([&](QWidget* w) {
        owner = w->parentWidget() ? w->parentWidget()->objectName() : QString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Box(w)->button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(ui.messageBox(QStringLiteral("T"), QStringLiteral("x"), MsgIcon::Question,
                            MsgButtons::RetryCancel),
              MsgAnswer::Retry);
    EXPECT_NE(owner, QStringLiteral("Closing"));  // the opener's or none
    EXPECT_TRUE(closed.isNull());

    // The owner itself is deleted while the box is open: the box goes with it.
    auto* front = new QWidget;
    front->setObjectName(QStringLiteral("Front"));
    front->show();
    QApplication::setActiveWindow(front);
    WhenDialogShows([&](QWidget* w) {
        owner = w->parentWidget() ? w->parentWidget()->objectName() : QString();
        delete front;
    });
    EXPECT_EQ(ui.messageBox(QStringLiteral("T"), QStringLiteral("x"), MsgIcon::Question,
                            MsgButtons::YesNo),
              MsgAnswer::No);
    EXPECT_EQ(owner, QStringLiteral("Front"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtUiServicesTest, InputBoxGivesTheTextOrNothing) {
    QtUiServices ui;
    WhenDialogShows([](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        dialog->setTextValue(QStringLiteral("typed"));
        dialog->accept();
    });
    EXPECT_EQ(ui.inputBox(QStringLiteral("T"), QStringLiteral("Label"), QStringLiteral("old")),
              std::optional<QString>(QStringLiteral("typed")));
    WhenDialogShows([](QWidget* w) { qobject_cast<QInputDialog*>(w)->reject(); });
    EXPECT_EQ(ui.inputBox(QStringLiteral("T"), QStringLiteral("Label"), {}), std::nullopt);
}

TEST(QtUiServicesTest, BusyPointerIsAState) {
    QtUiServices ui;
    ui.setBusyPointer(true);
    ui.setBusyPointer(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.setBusyPointer(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ui.busyPointer());
}

TEST(QtUiServicesTest, WaitKeepsEventsRunningAndNestsInsideItself) {
    QtUiServices ui;
    bool innerDone = false;
    QTimer::singleShot(5ms, [&] {
        ui.waitProcessingEvents(50ms);  // a second wait inside the first
        innerDone = true;
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    const auto start = std::chrono::steady_clock::now();
    ui.waitProcessingEvents(30ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_TRUE(innerDone);
    EXPECT_GE(ticks, 3);  // other timers kept firing during both waits
}

}  // namespace
}  // namespace qel
