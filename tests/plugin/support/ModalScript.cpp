/*
 * Every 10 ms, look() finds the active modal widget and names it by object name, or by class name
 * when it has none. When that name matches the first queued step, the step is taken off the queue
 * and run on the next turn of the event loop. running_ stops further looking until the step has
 * started. A window that stays in front with no matching step for more than kPatienceTicks ticks
 * fails the test and is closed. shown_ tracks the open windows, so that seen records each showing
 * only once. The destructor expects every step to have run.
 */
#include "support/ModalScript.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace qel::test {
namespace {
constexpr int kTickMs = 10;
// 300 ticks of kTickMs, 10 ms each.
constexpr int kPatienceTicks = 300;  // 3 s in front with no step for it
}  // namespace

ModalScript::ModalScript() {
    connect(&timer_, &QTimer::timeout, this, &ModalScript::look);
    timer_.start(kTickMs);
}

ModalScript::~ModalScript() {
    // The streamed message, and with it steps_.front(), is only evaluated when the expectation
    // fails, that is, when steps remain.
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps did not run, the first for "
                                << steps_.front().name.toStdString();
}

ModalScript& ModalScript::when(const QString& name, std::function<void(QWidget*)> step) {
    steps_.push_back({name, std::move(step)});
    return *this;
}

void ModalScript::look() {
    // While a step is scheduled but not yet started, the same window must not be matched a second
    // time.
    if (running_) return;
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || !window->isVisible()) {
        // With no modal window in front, front_ is cleared, so the next window to appear counts as
        // a new one in front.
        front_ = nullptr;
        return;
    }
    const QString name = window->objectName().isEmpty()
                             ? QString::fromLatin1(window->metaObject()->className())
                             : window->objectName();
    if (window != front_) {
        front_ = window;
        frontTicks_ = 0;
        // A window back in front once a window it opened has closed is no new showing.
        std::erase_if(shown_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        const auto back = std::find(shown_.begin(), shown_.end(), window);
        if (back == shown_.end()) {
            shown_.push_back(window);
            seen << name;
        } else {
            // The windows after it in shown_ are the ones it opened later; dropping them lets a
            // later showing of those windows count again.
            shown_.erase(back + 1, shown_.end());
        }
    }
    // Only the first queued step can match, so steps run strictly in order. A window whose name
    // belongs to a later step waits and uses up patience.
    if (!steps_.empty() && steps_.front().name == name) {
        Step step = steps_.front();
        steps_.pop_front();
        frontTicks_ = 0;
        // Outside this timer's slot: the step may open a modal window of its own.
        running_ = true;
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, this, [this, step, target] {
            running_ = false;
            // The QPointer is null if the window was destroyed before the step ran, and then the
            // step is skipped.
            if (target) step.action(target);
        });
        return;
    }
    // For example, on the 301st tick in front without a matching step, the window is reported and
    // closed.
    if (++frontTicks_ > kPatienceTicks) {
        ADD_FAILURE() << "modal window " << name.toStdString() << " was not expected";
        window->close();
        frontTicks_ = 0;
    }
}

void ClickOn(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void Choose(QWidget* window, const char* actionName) {
    auto* action = window->findChild<QAction*>(actionName);
    ASSERT_NE(action, nullptr) << actionName;
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << actionName;
    action->trigger();
}

}  // namespace qel::test
