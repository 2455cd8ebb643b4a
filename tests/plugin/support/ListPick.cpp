#include "support/ListPick.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace qel::test {

void PickFromList(QComboBox* list, const QString& text) {
    ASSERT_NE(list, nullptr);
    const int target = list->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    list->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->window(), 2000));
    list->nextInFocusChain()->setFocus();
    list->setFocus();
    // A window just opened takes the focus once the system has made it the focus
    // window, which may come after it reads as active; the person's click waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000));
    list->showPopup();
    QAbstractItemView* entries = list->view();
    const QRect place = entries->visualRect(entries->model()->index(target, 0));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, place.center());
    if (list->view()->isVisible()) list->hidePopup();
}

}  // namespace qel::test
