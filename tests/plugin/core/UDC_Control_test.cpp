// The controller against a scripted unit: the output universe and its frame, the mode
// and its setting, and Begin / Pause / Finish in both modes.
#include "core/UDC_Control.h"
#include "core/ErrTrap.h"
#include "core/HostSettings.h"
#include "core/IO_Tasks.h"
#include "support/InputHelper.h"
#include "support/ScriptedLibrary.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace qel {
namespace {

const QString kApp = QStringLiteral("TestHost");
const QString kSection = QStringLiteral("Plugins\\Norvane-QEL.out.so");

QByteArray Frame(std::initializer_list<std::pair<int, int>> levels, int length) {
    QByteArray request("\x22\x00\x00", 3);
    request.append(QByteArray(length, '\0'));
    for (auto [slot, level] : levels)
        request[2 + slot] = static_cast<char>(level);
    return request;
}

class UDC_ControlTest : public ::testing::Test {
  protected:
    UDC_ControlTest() {
        HostSettings::SaveSetting(kApp, kSection, "DMXInActive", "False");
        control.Initialise(&helper, kApp, kSection);
    }

    // Each command the controller sends is answered with status 0.
    void Answer(int count) {
        for (int i = 0; i < count; ++i)
            library.exchanges.push_back({0, {}});
    }

    test::ScriptedUi ui;
    test::ScriptedLibrary library;
    InputHelper helper;
    UDC_Control control;
};

TEST_F(UDC_ControlTest, BeginSendsTheWholeFrame) {
    EXPECT_EQ(control.DataClass(), "UDC_Control");
    Answer(1);
    control.Begin();
    ASSERT_EQ(library.requests.size(), 1u);
    EXPECT_EQ(library.requests[0], Frame({}, 24));
    EXPECT_EQ(library.requests[0].size(), 27);
    EXPECT_TRUE(control.Active());
}

TEST_F(UDC_ControlTest, ABurstOfLevelsGoesOutOnceTheHostsCallsAreOver) {
    Answer(1);
    control.Begin();
    // Each burst of Updates, then the event loop's next turn: what reaches the unit.
    const struct {
        std::vector<std::pair<int, int>> burst;
        QByteArray sent;  // empty: nothing
        int length;       // the frame length afterwards
    } bursts[] = {
        {{{30, 200}}, Frame({{30, 200}}, 30), 30},                               // the frame grows
        {{{30, 100}}, QByteArray("\x25\x1E\x00\x64", 4), 30},                    // one slot alone
        {{{5, 7}, {6, 8}, {5, 9}}, Frame({{5, 9}, {6, 8}, {30, 100}}, 30), 30},  // many
        {{{6, 8}}, {}, 30},  // the unit holds that already
        {{{2, 1}, {2, 0}}, {}, 30},
        {{{512, 1}, {3, 4}}, Frame({{3, 4}, {5, 9}, {6, 8}, {30, 100}, {512, 1}}, 512), 512},
        {{{512, 2}}, QByteArray("\x25\x00\x02\x02", 4), 512},
    };
    for (const auto& b : bursts) {
        library.requests.clear();
        Answer(b.sent.isEmpty() ? 0 : 1);
        for (auto [slot, level] : b.burst)
            control.Update(slot, level);
        EXPECT_TRUE(library.requests.empty()) << "sent during the burst";
        QCoreApplication::processEvents();
        ASSERT_EQ(library.requests.size(), b.sent.isEmpty() ? 0u : 1u) << b.burst[0].first;
        if (!b.sent.isEmpty()) {
            EXPECT_EQ(library.requests[0], b.sent) << b.burst[0].first;
        }
        EXPECT_EQ(control.FrameLength(), b.length);
    }

    // Paused and started again: the frame keeps its length and every level.
    library.requests.clear();
    Answer(2);
    control.Pause();
    control.Begin();
    ASSERT_EQ(library.requests.size(), 2u);
    EXPECT_EQ(library.requests[0], QByteArray(1, '\x23'));
    EXPECT_EQ(library.requests[1], Frame({{3, 4}, {5, 9}, {6, 8}, {30, 100}, {512, 2}}, 512));
}

TEST_F(UDC_ControlTest, AHostThatNeverReturnsToItsEventLoopStillGetsItsLevelsOut) {
    Answer(1);
    control.Begin();
    library.requests.clear();
    Answer(1);
    control.Update(1, 10);
    control.Update(2, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(UDC_Control::kFlushAfterMs + 5));
    control.Update(3, 30);  // the first level has waited long enough: all go now
    ASSERT_EQ(library.requests.size(), 1u);
    EXPECT_EQ(library.requests[0], Frame({{1, 10}, {2, 20}, {3, 30}}, 24));
    QCoreApplication::processEvents();
    EXPECT_EQ(library.requests.size(), 1u);  // nothing left to send
}

TEST_F(UDC_ControlTest, UnbatchedEachLevelGoesAtOnce) {
    control.SetBatched(false);
    Answer(4);
    control.Begin();
    control.Update(30, 200);
    control.Update(30, 100);
    control.Update(5, 7);
    ASSERT_EQ(library.requests.size(), 4u);
    EXPECT_EQ(library.requests[1], Frame({{30, 200}}, 30));
    EXPECT_EQ(library.requests[2], QByteArray("\x25\x1E\x00\x64", 4));
    EXPECT_EQ(library.requests[3], QByteArray("\x25\x05\x00\x07", 4));
    EXPECT_EQ(control.FrameLength(), 30);
}

TEST_F(UDC_ControlTest, LevelsSetWhilePausedOrStoppedGoOutWithTheNextBegin) {
    control.Update(3, 33);  // stopped
    Answer(2);
    control.Begin();
    control.Pause();
    control.Update(4, 44);   // paused
    control.Update(100, 1);  // beyond the frame: it grows to carry the level
    EXPECT_EQ(library.requests.size(), 2u);
    Answer(1);
    control.Begin();
    EXPECT_EQ(library.requests.back(), Frame({{3, 33}, {4, 44}, {100, 1}}, 100));
    EXPECT_EQ(control.FrameLength(), 100);
}

TEST_F(UDC_ControlTest, PauseAndFinishSendWhatTheStateNeeds) {
    control.Pause();
    control.Finish();
    EXPECT_TRUE(library.requests.empty());  // stopped: nothing to stop

    Answer(2);
    control.Begin();
    control.Pause();
    control.Pause();   // already paused
    control.Finish();  // after Pause: nothing more
    EXPECT_EQ(library.requests.size(), 2u);
    EXPECT_FALSE(control.Active());

    Answer(2);
    control.Begin();
    control.Finish();
    EXPECT_EQ(library.requests.back(), QByteArray(1, '\x23'));
    EXPECT_FALSE(control.Active());
}

TEST_F(UDC_ControlTest, ModeIsStoredOncePerChange) {
    control.SetMode(1);
    EXPECT_EQ(HostSettings::GetSetting(kApp, kSection, "DMXInActive"), "True");
    // Overwritten behind its back: writing the same mode again writes nothing.
    HostSettings::SaveSetting(kApp, kSection, "DMXInActive", "untouched");
    control.SetMode(1);
    EXPECT_EQ(HostSettings::GetSetting(kApp, kSection, "DMXInActive"), "untouched");
    control.SetMode(0);
    EXPECT_EQ(HostSettings::GetSetting(kApp, kSection, "DMXInActive"), "False");
    EXPECT_EQ(control.Mode(), 0);
}

TEST_F(UDC_ControlTest, InitialiseReadsTheStoredMode) {
    const struct {
        const char* stored;
        int mode;
    } cases[] = {{"True", 1}, {"false", 0}, {"TRUE", 1}, {"0", 0}, {"-1", 1}};
    for (const auto& c : cases) {
        HostSettings::SaveSetting(kApp, kSection, "DMXInActive", c.stored);
        UDC_Control fresh;
        fresh.Initialise(&helper, kApp, kSection);
        EXPECT_EQ(fresh.Mode(), c.mode) << c.stored;
    }
    HostSettings::SaveSetting(kApp, kSection, "DMXInActive", "sometimes");
    UDC_Control fresh;
    try {
        fresh.Initialise(&helper, kApp, kSection);
        ADD_FAILURE() << "no failure";
    } catch (const PluginError& e) {
        EXPECT_EQ(e.number(), kErrTypeMismatch);
    }
    // Nothing stored: output.
    UDC_Control other;
    other.Initialise(&helper, kApp, QStringLiteral("Plugins\\Other.so"));
    EXPECT_EQ(other.Mode(), 0);
}

TEST_F(UDC_ControlTest, InputModeRunsTheInputTask) {
    IO_Tasks tasks;
    control.SetMode(1);
    control.Begin();
    EXPECT_TRUE(tasks.Task_IP().isActive());
    control.Pause();
    EXPECT_FALSE(tasks.Task_IP().isActive());
    control.Begin();
    EXPECT_TRUE(tasks.Task_IP().isActive());
    control.Finish();
    EXPECT_FALSE(tasks.Task_IP().isActive());
    EXPECT_TRUE(library.requests.empty());  // the task sends; the controller does not

    // The helper given at Initialise is the one the task delivers to.
    control.Begin();
    library.exchanges = {{0, QByteArray("\x00\x00\x09", 3)}};
    tasks.Tick();
    EXPECT_EQ(helper.received, (std::vector<std::pair<int, int>>{{1, 9}}));
    control.Finish();
}

TEST_F(UDC_ControlTest, AMissingInputTaskIsShownAndFails) {
    control.SetMode(1);
    EXPECT_THROW(control.Begin(), PluginError);
    EXPECT_FALSE(control.Active());
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Form \"IO_Tasks\" not found");
}

TEST_F(UDC_ControlTest, AFailedBeginIsShownUnderStartFunction) {
    library.exchanges = {{-3, {}}};
    try {
        control.Begin();
        ADD_FAILURE() << "no failure";
    } catch (const PluginError& e) {
        EXPECT_EQ(e.number(), ErrTrap::ErrAPI_Response_Missing);
    }
    EXPECT_FALSE(control.Active());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Norvane DMX-QEL Plugin - Start Function");
}

TEST_F(UDC_ControlTest, AFailedSendIsShownOnceUnderChannelUpdate) {
    Answer(1);
    control.Begin();
    // No port of its own to look for (none was seized): the traffic ends.
    library.exchanges = {{-2, {}}};
    control.Update(1, 10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(control.Active());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Norvane DMX-QEL Plugin - Channel Update");
    EXPECT_EQ(ui.messages[0].text, "Local device has been disconnected");
    // Further levels are kept, not sent: one failure, not one per level.
    control.Update(1, 20);
    control.Update(40, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(library.requests.size(), 2u);
    // Started again, the frame carries what the host sent meanwhile.
    Answer(1);
    control.Begin();
    EXPECT_EQ(library.requests.back(), Frame({{1, 20}, {40, 30}}, 40));

    // A refusal by the unit itself is no lost unit: traffic goes on, and the level is
    // sent again with the next change.
    library.exchanges = {{1, {}}};
    control.Update(2, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(control.Active());
    EXPECT_EQ(ui.messages.size(), 2u);
    Answer(1);
    control.Update(3, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(library.requests.back(), Frame({{1, 20}, {2, 1}, {3, 1}, {40, 30}}, 40));
}

TEST_F(UDC_ControlTest, ASlotOutsideTheUniverseIsRefused) {
    for (int slot : {0, 513, -1}) {
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { control.Update(slot, 1); }, [&] { (void)control.Level(slot); }}) {
            try {
                call();
                ADD_FAILURE() << slot;
            } catch (const PluginError& e) {
                EXPECT_EQ(e.number(), kErrSubscript);
            }
        }
    }
    control.Update(512, 9);
    EXPECT_EQ(control.Level(512), 9);
}

}  // namespace
}  // namespace qel
