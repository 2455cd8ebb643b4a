// The real Qt message boxes, answered as a person answers them. A real box runs its own
// event loop: sockets, timers and closing windows go on under it, which the scripted UI
// services never show. While this object lives the plugin's boxes are the Qt ones, and
// every box that appears is looked at and answered by a click on one of its buttons.
#pragma once

#include "core/QtUiServices.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

namespace qel::test {

class RealBoxes : public QObject {
  public:
    RealBoxes();
    ~RealBoxes() override;

    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;  // of the box's text
        QString owner;  // object name of the window the box belongs to; empty for none
    };

    // Buttons to click, in order; when none is left: OK, else the box's escape button.
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<Seen> seen;

  private:
    void Look();

    QtUiServices qt_;
    ScopedUi scope_;
    QTimer timer_;
};

}  // namespace qel::test
