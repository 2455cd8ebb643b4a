// The discovery window with the real message boxes, answered as a person answers them:
// the unit is pulled while the window polls the discovery or builds the device models.
// Its boxes come from inside its timers and run their own event loops, under which the
// timers and the unit's waits go on; the window must close with its code and the host
// come through alive.
#include "core/Client.h"
#include "core/ErrTrap.h"
#include "simsupport/MainWindowTest.h"
#include "support/RealBoxes.h"
#include "support/ViewSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace qel {
namespace {

std::string Boxes(const test::RealBoxes& boxes) {
    std::string list;
    for (const auto& box : boxes.seen)
        list += box.title.toStdString() + " / " + box.text.toStdString() + " [" +
                box.owner.toStdString() + "]\n";
    return list;
}

bool WaitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs && !done())
        test::Pause(20);
    return done();
}

// Enough fixtures that discovery takes several polls and the models a while to build.
const char* const kRig = "unit \"DMX-QEL\"\nfixtures minimal 40 first-uid=7FF3:00000001\n";

enum class Phase { Polling, Building };

// The person watches the discovery window and pulls the unit in `phase`; the window is
// left to close by itself (`closedByItself`), else it is closed.
std::function<void(QWidget*)> PullTheUnit(test::SimUnitLibrary& unit, Phase phase,
                                          bool& closedByItself) {
    return [&unit, phase, &closedByItself](QWidget* select) {
        QPointer<QWidget> view(select);
        auto* list = select->findChild<QTreeWidget*>("ListDevices");
        auto* progress = select->findChild<QLabel*>("LabelProgress");
        bool pulled = false;
        QTimer person;
        person.setInterval(0);
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (pulled || !view) return;
            const bool building = !progress->text().isEmpty();
            const bool polling = !building && list->topLevelItemCount() > 0;
            if ((phase == Phase::Polling && polling) || (phase == Phase::Building && building)) {
                unit.Unplug();
                pulled = true;
            }
        });
        person.start();
        WaitUntil([&] { return !view || !view->isVisible(); }, 30000);
        person.stop();
        EXPECT_TRUE(pulled);
        closedByItself = !view || !view->isVisible();
        if (view) view->close();
    };
}

class RdmBoxesTest : public test::MainWindowTest {
  protected:
    RdmBoxesTest() : MainWindowTest(QStringLiteral("RdmBoxesHost"), kRig) {}
    test::RealBoxes boxes;
};

TEST_F(RdmBoxesTest, TheUnitPulledWhileTheWindowWorksClosesIt) {
    const struct {
        const char* name;
        Phase phase;
        std::deque<QMessageBox::StandardButton> answers;
        QStringList titles;  // of the boxes shown, in order
        int32_t code;        // the window closed with
    } cases[] = {
        // The connection failed: asked, and Cancel closes with the communication error.
        {"polling, Cancel",
         Phase::Polling,
         {QMessageBox::Cancel},
         {"Device Discovery"},
         ErrTrap::ErrSYS_Comms},
        // Retried, the unit is found missing: told under the tick, closed with 0.
        {"polling, Retry",
         Phase::Polling,
         {QMessageBox::Retry},
         {"Device Discovery", "Device_Select.CycleTimer_Timer"},
         0},
        // The model tells its own failure before the window asks.
        {"building, Cancel",
         Phase::Building,
         {QMessageBox::Cancel},
         {"RDM_Device.Initialise", "Device Discovery"},
         ErrTrap::ErrSYS_Comms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client::USB_OpenPort(1);
        boxes.seen.clear();
        boxes.answers = c.answers;  // then OK, or the box's escape button
        bool closedByItself = false;
        script.when("Device_Select", PullTheUnit(unit, c.phase, closedByItself));
        EXPECT_EQ(test::OpenModal("Device_Select", nullptr, nullptr, 60000), c.code);
        EXPECT_TRUE(closedByItself);
        QStringList titles;
        for (const auto& box : boxes.seen) {
            titles << box.title;
            EXPECT_EQ(box.owner, "Device_Select") << Boxes(boxes);
        }
        EXPECT_EQ(titles, c.titles) << Boxes(boxes);
        EXPECT_TRUE(boxes.answers.empty());
        unit.Replug();
        Client::USB_Disconnect();
    }
    // Nothing of the closed windows is left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "Device_Select");
}

TEST_F(RdmBoxesTest, FromTheMainWindowTheLossIsReportedOnce) {
    bool closedByItself = false;
    script.when("User_Main", [&](QWidget* main) {
        Connect(main);
        test::ClickOn(main->findChild<QWidget*>("Command_RDM"));
        main->close();
    });
    script.when("Device_Select", PullTheUnit(unit, Phase::Polling, closedByItself));
    OpenMain();
    EXPECT_TRUE(closedByItself);
    // Asked once by the discovery window, told once by the main window.
    ASSERT_EQ(boxes.seen.size(), 2u) << Boxes(boxes);
    EXPECT_EQ(boxes.seen[0].title, "Device Discovery");
    EXPECT_EQ(boxes.seen[0].owner, "Device_Select");
    EXPECT_EQ(boxes.seen[1].title, "User_Main - Remote Device Management");
    EXPECT_EQ(boxes.seen[1].owner, "User_Main");
    EXPECT_EQ(boxes.seen[1].text, ErrTrap::ErrText(ErrTrap::ErrSYS_Comms)) << Boxes(boxes);
}

}  // namespace
}  // namespace qel
