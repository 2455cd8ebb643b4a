/*
 * Drives a masked text field through a real, active dialog the way a person would, using keys,
 * focus moves, the clipboard and the mouse. Each test checks what the line edit shows, how many
 * beeps and messages the scripted UI records, and which AfterUpdate and StateChange signals the
 * field sends. The fixture builds a two-edit view, assigns the first edit to the field and leaves
 * the focus on the second, so a test calls enter() before typing and leave() to end an entry. The
 * plain tests at the end exercise Assign, Mask, Name and Revert without showing a window.
 */
#include "forms/HCF_Text.h"
#include "forms/SpyValues.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using qel::HCF_Text;
using qel::MsgIcon;
using qel::test::ScriptedUi;

namespace {

// A view with two fields: the masked one first, a plain one to move on to.
class FieldFixture : public ::testing::Test {
  protected:
    // Waits until the window is really active before going on, because focus changes and simulated
    // keys do not reach widgets in an inactive window. The focus ends on the other edit, so the
    // masked one starts outside any entry.
    void SetUp() override {
        view.setObjectName("Test_View");
        auto* layout = new QVBoxLayout(&view);
        box = new QLineEdit(&view);
        box->setObjectName("Text_Address");
        other = new QLineEdit(&view);
        other->setObjectName("Text_Other");
        layout->addWidget(box);
        layout->addWidget(other);
        field.Assign(box);
        view.show();
        view.activateWindow();
        // An ASSERT inside SetUp stops the test before its body runs if the view never becomes
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        other->setFocus();
    }

    // Gives the masked edit the focus with a Tab reason, as keyboard navigation would. It then
    // flushes the event queue so the field's focus-in handling, such as selecting the value, has
    // run before the test types.
    void enter() {
        box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Tabs out of whichever widget holds the focus, which ends the entry. The field may check the
    // entry then and keep the focus, as ARequiredPositionLeftEmptyKeepsTheFocusInTheField shows.
    void leave() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    // Returns the first argument of each AfterUpdate emission, as strings, in the order they were
    // sent.
    QStringList finished() const { return FirstArguments<QString>(updates); }

    // Declared first, so it is built before the field can beep or show a message, and destroyed
    // last.
    ScriptedUi ui;
    QDialog view;
    QLineEdit* box = nullptr;
    QLineEdit* other = nullptr;
    // Declared after the view, so the field is destroyed before the view deletes its child edits.
    HCF_Text field;
    // The spies connect in their initialisers, so the field must already exist; the order of the
    // member declarations guarantees that.
    QSignalSpy updates{&field, &HCF_Text::AfterUpdate};
    QSignalSpy states{&field, &HCF_Text::StateChange};
};

}  // namespace

// Each row sets a mask and a starting text, enters the field, types, checks what is shown and how
// many beeps there were, then leaves. For example, mask "099;1" with "5": the focus selects "5",
// typing 7 replaces it and shows 7 followed by two blank positions, and leaving trims the text to
// "7".
TEST_F(FieldFixture, TypingIntoMaskedFieldsAsAPersonDoes) {
    struct Case {
        const char* mask;
        const char* before;
        const char* keys;
        const char* shown;     // while the focus is still in the field
        const char* finished;  // nullptr: no AfterUpdate
        int beeps;
    };
    const Case cases[] = {
        {"099;1", "5", "7", "7  ", "7", 0},
        {"099;1", "5", "1 3", "1 3", "13", 0},
        {"00", "", "12", "12", "12", 0},
        {"00", "42", "x", "  ", nullptr, 1},
        {">LL", "", "ab", "AB", "AB", 0},
        {"<LL", "", "AB", "ab", "ab", 0},
        {"00/-00;1", "", "1234", "12-34", "12-34", 0},
        {"HH", "", "bg7", "B7", "B7", 1},
        {"0999", "", "12a", "12  ", "12", 1},
        {"(000);0;_", "", "123", "(123)", "123", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " typing " << c.keys);
        // The fixture is shared by all rows, so the spy and the beep count are reset for each row.
        updates.clear();
        ui.beeps = 0;
        // Mask is set before Text, so the starting text is laid into the new mask's positions.
        field.Mask(c.mask);
        field.Text(c.before);
        enter();
        QTest::keyClicks(box, c.keys);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(ui.beeps, c.beeps);
        leave();
        if (c.finished) {
            EXPECT_EQ(finished(), QStringList{c.finished});
            EXPECT_EQ(field.Text().toStdString(), c.finished);
        } else {
            // The x is refused with a beep and fills no position, so leaving sends no update and
            // the earlier text returns. Unlike a partly filled required mask, this also shows no
            // message.
            EXPECT_TRUE(updates.isEmpty());
            EXPECT_EQ(box->text().toStdString(), c.before);  // nothing typed: old text back
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

// The selection on focus covers the whole value, so the first key replaces it. After that the
// highlight is always one character wide, sits on the next position, and moves with the arrow
// keys.
TEST_F(FieldFixture, FocusOnAValueSelectsItAndTheFirstKeyStartsAfresh) {
    field.Mask("099;1");
    field.Text("5");
    EXPECT_EQ(box->text(), "5");
    enter();
    EXPECT_EQ(box->selectedText(), "5");
    QTest::keyClicks(box, "1");
    EXPECT_EQ(box->text(), "1  ");
    EXPECT_EQ(box->selectionStart(), 1);  // one character highlighted, the second
    EXPECT_EQ(box->selectedText(), " ");
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(box->selectionStart(), 0);
    EXPECT_EQ(box->selectedText(), "1");
}

// A "00" mask with only one digit filled fails the check on leaving. This gives one message with
// an empty title and no icon, keeps the focus in the field, and sends no update. The second leave,
// with "17" filled, succeeds.
TEST_F(FieldFixture, ARequiredPositionLeftEmptyKeepsTheFocusInTheField) {
    field.Mask("00");
    field.Text("42");
    enter();
    QTest::keyClicks(box, "1");
    leave();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Data not appropriate for Input Mask");
    EXPECT_EQ(ui.messages[0].title, "");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_TRUE(updates.isEmpty());
    QTest::keyClicks(box, "7");  // the entry goes on where it stopped
    EXPECT_EQ(box->text(), "17");
    leave();
    EXPECT_EQ(finished(), QStringList{"17"});
    EXPECT_TRUE(other->hasFocus());
}

// A view's children go in the order they were made, so the field's line edit may go
// first with an entry in progress: the focus leaving it comes from its destructor and
// must be left alone (no check of the entry, no message, no update).
TEST_F(FieldFixture, ALineEditDestroyedFirstIsLetGo) {
    field.Mask("00");
    field.Text("42");
    enter();
    QTest::keyClicks(box, "1");
    ASSERT_TRUE(box->hasFocus());
    // TextBox() returning null afterwards shows that the field noticed the edit's destruction and
    // dropped its pointer.
    delete box;
    EXPECT_EQ(field.TextBox(), nullptr);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(updates.isEmpty());
}

// The first Escape undoes the typed 7 and silently restores 42. The second Escape has nothing left
// to undo, so it beeps. Leaving then sends no update, because the text ends as it began.
TEST_F(FieldFixture, EscapeRestoresAndBeepsWhenThereIsNothingToUndo) {
    field.Mask("099;1");
    field.Text("42");
    enter();
    QTest::keyClicks(box, "7");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "42");
    EXPECT_EQ(ui.beeps, 0);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(view.isVisible());  // Escape in the field does not close the view
    leave();
    EXPECT_TRUE(updates.isEmpty());
}

// Mask 0000: typing 123 fills three positions, and Backspace clears the 3 and highlights position
// 2. Two Lefts reach position 0, and Delete blanks the 1 without shifting the 2. Then 9 fills
// position 0, Right skips over the 2, and 8 and 8 fill positions 2 and 3, leaving the 7 to beep.
TEST_F(FieldFixture, BackspaceDeleteAndArrowsWorkOnOneCharacter) {
    field.Mask("0000");
    enter();
    QTest::keyClicks(box, "123");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "12  ");
    EXPECT_EQ(box->selectionStart(), 2);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), " 2  ");
    EXPECT_EQ(box->selectionStart(), 0);
    QTest::keyClicks(box, "9");
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClicks(box, "887");
    EXPECT_EQ(box->text(), "9288");  // the 7 had no position left
    EXPECT_EQ(ui.beeps, 1);
}

// Mask 00/-00;1 has four digit positions. StateChange is not sent for the first three digits. It
// is sent with true on the fourth and with false when Backspace empties a position again, and
// Complete() agrees with the last state.
TEST_F(FieldFixture, StateChangeFollowsTheFilledPositions) {
    field.Mask("00/-00;1");
    enter();
    QTest::keyClicks(box, "123");
    EXPECT_TRUE(states.isEmpty());
    QTest::keyClicks(box, "4");
    ASSERT_EQ(states.size(), 1);
    EXPECT_TRUE(states.at(0).at(0).toBool());
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_EQ(states.size(), 2);
    EXPECT_FALSE(states.at(1).at(0).toBool());
    EXPECT_FALSE(field.Complete());
}

// Ctrl+V, Shift+Insert, Ctrl+Z, a middle-click paste and the context menu could all change the
// text without going through the mask. Each must leave "12" unchanged.
TEST_F(FieldFixture, NothingReachesTheTextExceptThroughTheMask) {
    field.Mask("0000");
    field.Text("12");
    QApplication::clipboard()->setText("abcd");
    enter();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "12");
    QTest::mouseClick(box, Qt::MiddleButton);
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(box->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(FieldFixture, AClickPutsTheHighlightWhereTheMouseIs) {
    field.Mask("(000)");
    enter();
    QTest::keyClicks(box, "1");
    // A point over the third character (index 2).
    QPoint third;
    // Scans the edit's middle row for the first x that maps to cursor position 2. It then steps
    // one pixel right so the click lands inside that character rather than on its left edge.
    for (int x = 0; x < box->width(); ++x) {
        if (box->cursorPositionAt(QPoint(x, box->height() / 2)) == 2) {
            third = QPoint(x + 1, box->height() / 2);
            break;
        }
    }
    // A null point here means no x mapped to position 2, for example in an edit too narrow to show
    // it.
    ASSERT_FALSE(third.isNull());
    QTest::keyClick(box, Qt::Key_Home);  // the highlight goes back to the first digit
    QTest::mouseClick(box, Qt::LeftButton, {}, third);
    QTest::keyClicks(box, "5");
    EXPECT_EQ(box->text().left(3), "(15");
    EXPECT_EQ(box->selectedText().size(), 1);
}

// Activating another window takes the focus away without a Tab. The entry must stay open with no
// check and no message, and once the view is active again typing resumes at the second position.
TEST_F(FieldFixture, AnotherWindowTakingTheFocusDoesNotFinishTheEntry) {
    field.Mask("00");
    enter();
    QTest::keyClicks(box, "1");
    QDialog elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_TRUE(ui.messages.empty());
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClicks(box, "2");
    EXPECT_EQ(box->text(), "12");
}

TEST_F(FieldFixture, ScreenShotOfAFieldBeingTyped) {
    // The third mask section, _, is shown in each position not yet filled.
    field.Mask("00/-00;1;_");
    enter();
    QTest::keyClicks(box, "12");
    EXPECT_EQ(box->text(), "12-__");
    // The test only requires a non-empty result from SaveShot.
    EXPECT_FALSE(qel::test::SaveShot(view, "forms", "masked_field").isEmpty());
}

// Assign takes only a QLineEdit. A combo box gets a critical message naming its class and leaves
// TextBox null, and a null pointer is reported with the type name "Nothing".
TEST(HCF_Text, OnlyLineEditsAreTaken) {
    ScriptedUi ui;
    QComboBox combo;
    HCF_Text field;
    field.Assign(&combo);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "InputFilter Class");
    EXPECT_EQ(ui.messages[0].text, "Type \"QComboBox\" not handled");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(field.TextBox(), nullptr);
    field.Assign(nullptr);
    EXPECT_EQ(ui.messages.back().text, "Type \"Nothing\" not handled");
}

// A mask with an invalid second section is refused with a message and the earlier "099" mask stays
// in force, so Text("1234") is cut to three digits.
TEST(HCF_Text, ABadSecondFieldLeavesThePreviousMask) {
    ScriptedUi ui;
    QLineEdit box;
    HCF_Text field;
    field.Assign(&box);
    field.Mask("099;1");
    field.Mask("00;x");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Input mask Value \"x\" not valid for field 2");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
    field.Text("1234");
    EXPECT_EQ(box.text(), "123");  // still three positions
}

// Name strips a leading "Text_" only when something follows it. A bare "Text_", or "Text_"
// appearing later in the name, is kept as it is.
TEST(HCF_Text, NameDropsTheTextPrefix) {
    struct Case {
        const char* objectName;
        const char* name;
    };
    const Case cases[] = {{"Text_Hours", "Hours"},
                          {"Text_", "Text_"},
                          {"Hours", "Hours"},
                          {"Text_X", "X"},
                          {"MyText_Hours", "MyText_Hours"}};
    ScriptedUi ui;
    for (const Case& c : cases) {
        QLineEdit box;
        box.setObjectName(c.objectName);
        HCF_Text field;
        field.Assign(&box);
        EXPECT_EQ(field.Name().toStdString(), c.name);
    }
}

// Revert restores the text saved when an entry began. With no entry yet, that saved text is empty,
// so the box clears even though Text set "25". Over the rest of the test, exactly one StateChange
// is sent.
TEST(HCF_Text, RevertShowsTheTextFromBeforeTheEntry) {
    ScriptedUi ui;
    QLineEdit box;
    HCF_Text field;
    field.Assign(&box);
    field.Mask("0999");
    field.Text("25");
    QSignalSpy states(&field, &HCF_Text::StateChange);
    field.Revert();  // no entry yet: the saved text is empty
    EXPECT_EQ(box.text(), "");
    field.Text("1234");
    EXPECT_EQ(states.size(), 1);
    EXPECT_EQ(field.Text(), "1234");
}
