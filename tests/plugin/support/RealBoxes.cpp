/*
 * While this object lives, scope_ installs the real Qt UI services. Every 20 ms, Look scans the
 * top-level widgets for a visible QMessageBox that has not been answered yet. It records the box
 * in seen and clicks the next queued button, or Ok when the queue is empty. When the box has no
 * such button, its escape button is clicked instead.
 */
#include "support/RealBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace qel::test {

RealBoxes::RealBoxes() : scope_(qt_) {
    connect(&timer_, &QTimer::timeout, this, &RealBoxes::Look);
    timer_.start(20);
}

RealBoxes::~RealBoxes() = default;

void RealBoxes::Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        // The "answered" property keeps a box from being answered twice while its click is still
        // queued.
        if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
        box->setProperty("answered", true);
        const QWidget* owner = box->parentWidget();
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(),
                        owner ? owner->window()->objectName() : QString()});
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        QAbstractButton* button = box->button(answer);
        if (!button) button = box->escapeButton();
        // Outside this timer's slot, as a person's click arrives on its own.
        QPointer<QAbstractButton> target(button);
        QTimer::singleShot(0, this, [target] {
            if (target) QTest::mouseClick(target, Qt::LeftButton);
        });
        // Only one box is handled per tick; any other box waits for the next one.
        return;
    }
}

}  // namespace qel::test
