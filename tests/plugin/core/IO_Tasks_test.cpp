// The input task against a scripted unit: what each kind of received-DMX record
// delivers to the host's helper, and how failures stop the poll.
#include "core/IO_Tasks.h"
#include "core/ErrTrap.h"
#include "support/InputHelper.h"
#include "support/ScriptedLibrary.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Exchange;

// Turns a spaced hex string into bytes; QByteArray::fromHex skips the spaces, so B("00 00 10")
// gives three bytes.
QByteArray B(const char* hex) {
    return QByteArray::fromHex(hex);
}

// Members are built in declaration order, so the scripted UI, the scripted library and the helper
// exist before the task starts its poll, and are destroyed after it.
class IO_TasksTest : public ::testing::Test {
  protected:
    // The poll is already running when each test starts, so a test that wants it stopped has to
    // call Finish or make a tick fail.
    IO_TasksTest() { tasks.Begin(&helper); }

    test::ScriptedUi ui;
    test::ScriptedLibrary library;
    InputHelper helper;
    IO_Tasks tasks;
};

TEST_F(IO_TasksTest, IsAHiddenWindowWithA200msTimer) {
    EXPECT_EQ(tasks.objectName(), "IO_Tasks");
    EXPECT_FALSE(tasks.isVisible());
    EXPECT_EQ(tasks.Task_IP().objectName(), "Task_IP");
    EXPECT_EQ(tasks.Task_IP().interval(), 200);
    EXPECT_TRUE(tasks.Task_IP().isActive());
}

TEST_F(IO_TasksTest, DeliversEachKindOfRecord) {
    using Levels = std::vector<std::pair<int, int>>;
    // Signal lost sets every slot, 1 to 512, to 0, so the expected delivery lists all 512 pairs.
    Levels cleared;
    for (int slot = 1; slot <= 512; ++slot)
        cleared.emplace_back(slot, 0);
    // The first byte of a record picks its kind; in a frame the second byte is start code 0 and
    // the rest are levels for slots 1, 2 and so on, so "00 00 10 20" delivers slot 1 = 16 and slot
    // 2 = 32; empty records, unknown kinds and frames without levels deliver nothing.
    const struct {
        const char* what;
        QByteArray record;
        Levels delivered;
    } cases[] = {
        {"a frame", B("00 00 10 20"), {{1, 16}, {2, 32}}},
        {"the latest of several frames", B("01 00 FF"), {{1, 255}}},
        {"nothing new", B("02"), {}},
        {"signal lost", B("03"), cleared},
        {"an unknown status", B("07 00 10"), {}},
        {"an empty record", QByteArray(), {}},
        {"a frame without levels", B("00 00"), {}},
    };
    for (const auto& c : cases) {
        // Cleared before each case because the helper keeps everything that earlier ticks
        // delivered.
        helper.received.clear();
        // One exchange per tick, answered with status 0 and this case's record.
        library.exchanges = {{0, c.record}};
        tasks.Tick();
        EXPECT_EQ(helper.received, c.delivered) << c.what;
        // None of these records is a failure, so the poll is still running after each one.
        EXPECT_TRUE(tasks.Task_IP().isActive()) << c.what;
    }
    // Every tick asks for the input with selector 1.
    EXPECT_EQ(library.requests.front(), B("28 01"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(IO_TasksTest, AnAlternateStartCodeIsShownNotDelivered) {
    // Start code 0xCC is not 0, so the rest of the record goes to an Ok box as spaced hex, titled
    // with the code in decimal (204), and no levels are delivered.
    library.exchanges = {{0, B("00 CC 0A FF 03")}};
    tasks.Tick();
    EXPECT_TRUE(helper.received.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Alternate Start Code (204)");
    EXPECT_EQ(ui.messages[0].text, "0A FF 03");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(tasks.Task_IP().isActive());
}

TEST_F(IO_TasksTest, FinishStopsThePollAndBeginStartsItAgain) {
    tasks.Finish();
    EXPECT_FALSE(tasks.Task_IP().isActive());
    EXPECT_FALSE(tasks.Polling());

    // A Finish from inside a tick (the host disables while levels are delivered) makes
    // that tick the last.
    tasks.Begin(&helper);
    library.exchanges = {{0, B("00 00 10")}};
    // The hook runs when the task sends its command, so Finish lands in the middle of the tick,
    // and the rest of that tick must not start the timer again.
    library.onCommand = [&](const QByteArray&) { tasks.Finish(); };
    tasks.Tick();
    EXPECT_FALSE(tasks.Task_IP().isActive());
    // Removed so that later ticks in this test do not stop the poll again.
    library.onCommand = nullptr;

    tasks.Begin(&helper);
    EXPECT_TRUE(tasks.Task_IP().isActive());
}

TEST_F(IO_TasksTest, ANotRespondingUnitIsAskedAboutUntilCancel) {
    // The first exchange answers -3; after Retry the request is answered by the second exchange, a
    // frame that sets slot 1 to 5.
    library.exchanges = {{-3, {}}, {0, B("00 00 05")}};
    ui.answers = {MsgAnswer::Retry};
    tasks.Tick();
    // Retry asked the unit again, and the tick went on.
    EXPECT_EQ(helper.received, (std::vector<std::pair<int, int>>{{1, 5}}));
    EXPECT_TRUE(tasks.Task_IP().isActive());

    // Cancel ends the tick with the communication error, shown once, and tells whoever
    // started the poll that the unit could not be reached.
    int lost = 0;
    QObject::connect(&tasks, &IO_Tasks::InputLost, [&lost] { ++lost; });
    // -1 also asks Retry or Cancel with the connection message; messages[0] is still the -3 prompt
    // from the first tick.
    library.exchanges = {{-1, {}}};
    ui.answers = {MsgAnswer::Cancel};
    tasks.Tick();
    EXPECT_FALSE(tasks.Task_IP().isActive());
    ASSERT_EQ(ui.messages.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(ui.messages[i].title, "IO_Tasks - Input");
        EXPECT_EQ(ui.messages[i].buttons, MsgButtons::RetryCancel);
    }
    EXPECT_EQ(ui.messages[1].text,
              "Problem with connection to Equipment\nIf problem persists then check USB cables");
    EXPECT_EQ(ui.messages[2].title, "IO_Tasks - Input");
    EXPECT_EQ(ui.messages[2].text, "Communication error with Local Device");
    EXPECT_EQ(ui.messages[2].buttons, MsgButtons::Ok);
    EXPECT_EQ(lost, 1);
}

TEST_F(IO_TasksTest, OtherFailuresAreShownOnceAndStopThePoll) {
    const struct {
        int32_t status;
        const char* text;
        bool lost;  // the unit could not be reached: the poll's starter hears of it
    } cases[] = {{-2, "Local device has been disconnected", true},
                 {4, "A frame sent to the local device is incorrectly formatted", false}};
    for (const auto& c : cases) {
        // Restarts the poll that the previous case stopped.
        tasks.Begin(&helper);
        ui.messages.clear();
        library.exchanges = {{c.status, {}}};
        int lost = 0;
        const auto connection = QObject::connect(&tasks, &IO_Tasks::InputLost, [&lost] { ++lost; });
        tasks.Tick();
        // Disconnected before the loop goes on, because the lambda holds a reference to this
        // iteration's counter.
        QObject::disconnect(connection);
        EXPECT_FALSE(tasks.Task_IP().isActive()) << c.text;
        ASSERT_EQ(ui.messages.size(), 1u) << c.text;
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(lost, c.lost ? 1 : 0) << c.text;
    }
}

TEST_F(IO_TasksTest, AHelperWithoutTheMethodOrGoneIsAFailureNotACrash) {
    QObject plain;
    // Deleted inside the loop after Begin, so the task ticks with a pointer to a helper that no
    // longer exists.
    auto* gone = new InputHelper;
    const struct {
        QObject* helper;
        bool destroy;
    } cases[] = {{&plain, false}, {gone, true}};
    for (const auto& c : cases) {
        tasks.Begin(c.helper);
        if (c.destroy) delete c.helper;
        ui.messages.clear();
        library.exchanges = {{0, B("00 00 10")}};
        tasks.Tick();
        EXPECT_FALSE(tasks.Task_IP().isActive());
        // In both cases the delivery ends in one message and a stopped poll.
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

}  // namespace
}  // namespace qel
