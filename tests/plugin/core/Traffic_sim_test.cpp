// The controller, port manager and input task against a simulated unit, through the
// library's real code: levels reach the unit's output frame, received frames reach the
// host's helper, and a unit that goes away is reported once.
#include "core/AUF_Registry.h"
#include "core/ErrTrap.h"
#include "core/HostSettings.h"
#include "core/IO_Tasks.h"
#include "core/UDC_Control.h"
#include "simsupport/Levels.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/InputHelper.h"
#include "support/ScriptedUi.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace qel {
namespace {

const QString kHost = QStringLiteral("SimHost");
const QString kSection = QStringLiteral("Plugins\\Norvane-QEL.out.so");

class TrafficTest : public ::testing::Test {
  protected:
    TrafficTest() {
        AUF_Registry::SaveValue("PortUsed", QString());
        HostSettings::SaveSetting(kHost, kSection, "DMXInActive", "False");
        control.Initialise(&helper, kHost, kSection);
    }

    void Connect() {
        FDF_Port& port = control.Port();
        // ASSERT_EQ inside this void helper returns only from Connect, not from the calling test,
        // so a test whose connection failed still runs its next lines.
        ASSERT_EQ(port.Items(), 1);
        // The port list holds exactly one item, the simulated unit, and it is picked as index 1.
        port.SetIndex(1);
        port.Seize();
        ASSERT_TRUE(port.InUse());
    }

    test::ScriptedUi ui;
    test::SimUnitLibrary unit;
    InputHelper helper;
    IO_Tasks tasks;
    UDC_Control control;
};

using test::Levels;

TEST_F(TrafficTest, ConnectingProbesTheUnitAndRemembersIt) {
    Connect();
    EXPECT_EQ(control.Port().PortName(), "DMX-QEL");
    EXPECT_EQ(AUF_Registry::LoadText("PortUsed"), "DMX-QEL");
    // The probe made by Seize stores the unit's model, 3 here, under "DeviceModel".
    EXPECT_EQ(AUF_Registry::LoadInt("DeviceModel"), 3);
    EXPECT_FALSE(control.Port().IState().Factory());
    EXPECT_FALSE(control.Port().IState().Updates());  // no firmware known for model 3

    // Next time the unit is found by its name.
    control.Port().Release();
    // A fresh port reads the "PortUsed" name saved by the earlier Seize and finds the unit at
    // index 1 without SetIndex.
    FDF_Port later;
    EXPECT_TRUE(later.Ready());
    EXPECT_EQ(later.Index(), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TrafficTest, LevelsReachTheUnitsOutputFrame) {
    Connect();
    // Update only stores this level because traffic has not started; Begin then sends it in its
    // first whole frame.
    control.Update(1, 255);  // before Begin: kept
    control.Begin();
    // A new frame starts 24 slots long.
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 255}}, 24));
    // Slot 30 lies beyond those 24 slots, so the frame is lengthened to 30 and sent whole.
    control.Update(30, 200);  // the frame grows
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 255}, {30, 200}}, 30));
    control.Update(30, 100);
    QCoreApplication::processEvents();
    control.Update(2, 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 255}, {2, 7}, {30, 100}}, 30));
    for (int slot = 1; slot <= 512; ++slot)  // a burst: one whole frame
        control.Update(slot, slot % 256);
    // All 512 Updates wait for the next event-loop turn and go out together, so the unit sees
    // exactly one more command.
    const int before = unit.commands;
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.commands, before + 1);
    ASSERT_EQ(unit.OutputLevels().size(), 512u);
    // Index 510 is slot 511, and 511 % 256 = 255.
    EXPECT_EQ(static_cast<uint8_t>(unit.OutputLevels()[510]), 255);

    control.Pause();
    EXPECT_EQ(unit.OutputLevels(), "");  // the unit stopped sending
    control.Update(3, 9);
    control.Begin();
    // Index 2 is slot 3: the level set while paused goes out with the frame that Begin sends.
    EXPECT_EQ(static_cast<uint8_t>(unit.OutputLevels()[2]), 9);
    control.Finish();
    EXPECT_EQ(unit.OutputLevels(), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TrafficTest, ReceivedFramesReachTheHelper) {
    Connect();
    unit.UseScriptedInput();
    // In mode 1 Begin starts the input task's timer instead of sending frames; Finish stops it
    // again.
    control.SetMode(1);
    control.Begin();
    ASSERT_TRUE(tasks.Task_IP().isActive());

    // With start code 0, the bytes 0x10, 0x20 and 0x30 reach the helper as slots 1 to 3 with
    // levels 16, 32 and 48.
    unit.Receive(0, "\x10\x20\x30");
    tasks.Tick();
    EXPECT_EQ(helper.received, (std::vector<std::pair<int, int>>{{1, 16}, {2, 32}, {3, 48}}));

    helper.received.clear();
    tasks.Tick();  // nothing new on the line
    EXPECT_TRUE(helper.received.empty());

    unit.LoseSignal();
    tasks.Tick();
    // After the signal is lost, one tick reports all 512 slots to the helper.
    EXPECT_EQ(helper.received.size(), 512u);

    // Start code 0xCC, which is 204, is not delivered as levels; it is shown as a message whose
    // text lists the bytes in hex.
    unit.Receive(0xCC, "\x01\x02");
    helper.received.clear();
    tasks.Tick();
    EXPECT_TRUE(helper.received.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Alternate Start Code (204)");
    EXPECT_EQ(ui.messages[0].text, "01 02");

    control.Finish();
    EXPECT_FALSE(tasks.Task_IP().isActive());
}

TEST_F(TrafficTest, AUnitPulledOutDuringOutputIsReportedOnceAndFoundAgain) {
    Connect();
    control.Begin();
    unit.Unplug();
    // Each of these five Updates fails against the missing unit, yet only one message appears.
    for (int level = 1; level <= 5; ++level) {
        control.Update(1, level);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(control.Active());
    EXPECT_TRUE(control.Recovering());
    EXPECT_TRUE(control.Port().InUse());  // still ours, being looked for

    unit.Replug();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !control.Recovering(); }, 2000));
    // Only the last kept level, 5, reaches the unit, in the default 24-slot frame.
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 5}}, 24));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(TrafficTest, AUnitPulledOutDuringInputIsToldOnceAndFoundAgain) {
    Connect();
    unit.UseScriptedInput();
    control.SetMode(1);
    control.Begin();
    unit.Unplug();
    tasks.Tick();
    EXPECT_FALSE(tasks.Task_IP().isActive());
    // The poll's question (answered Cancel) and the communication error it ends with.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "IO_Tasks - Input");
    EXPECT_EQ(ui.messages[1].text, "Communication error with Local Device");
    EXPECT_TRUE(control.Recovering());

    unit.Replug();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !control.Recovering(); }, 2000));
    EXPECT_TRUE(tasks.Task_IP().isActive());  // polling again
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(TrafficTest, AUnitThatComesBackAndGoesAgainIsLookedForAgainSilently) {
    Connect();
    control.Begin();
    unit.Unplug();
    control.Update(2, 2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(control.Recovering());
    // Back for its probe only (three commands): the frame cannot go out, the search
    // goes on.
    unit.Replug();
    // Commands are counted from the replug: the probe takes three, so the fourth command, the
    // frame, unplugs the unit again.
    int commands = 0;
    unit.onCommand = [&] {
        if (++commands == 4) unit.Unplug();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return commands >= 4; }, 2000));
    unit.onCommand = nullptr;
    EXPECT_TRUE(control.Recovering());
    unit.Replug();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !control.Recovering(); }, 2000));
    EXPECT_EQ(unit.OutputLevels(), Levels({{2, 2}}, 24));
    // The failed second reopen adds no message, so the one from the first loss is still the only
    // one.
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace qel
