// The discovery window and the device manager when fixtures misbehave or a person acts
// early: a fixture that fails the last read of its model, or every read after being found;
// a double-click while a new discovery runs; and every row of a device manager that opens
// another window by name.
#include "core/Client.h"
#include "core/CoreViews.h"
#include "core/ErrTrap.h"
#include "rdm/RDM_Device.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ModalScript.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"
#include "tools/ToolViews.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace qel {
namespace {

using namespace ErrTrap;
using test::ClickOn;
using test::RdmAnswer;
using test::RdmRequest;

constexpr int kModelDescription = 0x0080;

QTreeWidgetItem* RowOf(QTreeWidget* tree, int32_t key) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QString::number(key)) return tree->topLevelItem(i);
    return nullptr;
}

// The row whose column `column` holds `text`, or nullptr.
QTreeWidgetItem* RowWith(QTreeWidget* tree, int column, const QString& text) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(column) == text) return tree->topLevelItem(i);
    return nullptr;
}

// As the window system delivers a person's double click on a row.
void DoubleClick(QTreeWidget* tree, QTreeWidgetItem* row) {
    ASSERT_NE(row, nullptr);
    tree->scrollToItem(row);
    const QPoint at = tree->visualItemRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
}

bool WaitUntil(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        if (done()) return true;
        test::Pause(20);
    }
    return done();
}

QStringList Titles(const test::ScriptedUi& ui) {
    QStringList out;
    for (const test::ShownMessage& m : ui.messages)
        out << m.title + ": " + m.text;
    return out;
}

class RdmFaultsTest : public ::testing::Test {
  protected:
    explicit RdmFaultsTest(const std::string& rig) : unit(rig) {
        RegisterCoreViews();
        // Waits for a fixture's answer pass in real time, as they do for a person.
        ui.onWait = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    }
    void SetUp() override { Client::USB_OpenPort(1); }
    void TearDown() override { Client::USB_Disconnect(); }

    // Opens the discovery window by name; `inSelect` runs while it is in front. The code
    // the window closed with.
    int32_t OpenSelect(std::function<void(QWidget*)> inSelect) {
        script.when("Device_Select", std::move(inSelect));
        return test::OpenModal("Device_Select", nullptr, nullptr, 90000);
    }

    test::SimUnitLibrary unit;
    test::ScriptedUi ui;
    test::ModalScript script;
};

// A hazer whose answers the test scripts, beside an ordinary hazer.
class FailingModelTest : public RdmFaultsTest {
  protected:
    FailingModelTest() : RdmFaultsTest("unit \"DMX-QEL\"\nfixture hazer uid=7FF1:00000A02\n") {}
};

TEST_F(FailingModelTest, AFixtureFailingAfterDiscoveryIsHandledAndThePersonKeepsControl) {
    const QString scripted = "7F F1 : 00 00 0A 01";
    const QString plain = "7F F1 : 00 00 0A 02";
    const struct {
        const char* name;
        std::function<RdmAnswer(const RdmRequest&)> answer;
        bool closesByItself;  // else the list stays usable
        const char* shown;    // the one message the person sees, or none
    } cases[] = {
        // The tick's silent cases: the row keeps its empty description, the next device is
        // read, and the buttons come back.
        {"model description unanswered",
         [](const RdmRequest& r) {
             return r.pid == kModelDescription && !r.set ? RdmAnswer::NoAnswer()
                                                         : RdmAnswer::Passed();
         },
         false, nullptr},
        // Any other failure of that read is told and the window goes with code 0.
        {"model description refused",
         [](const RdmRequest& r) {
             return r.pid == kModelDescription && !r.set ? RdmAnswer::Nacked(2)
                                                         : RdmAnswer::Passed();
         },
         true, "RDM_Call.GetValue"},
        // Found by discovery, then gone: the model is told as failed, the window goes.
        {"silent after discovery", [](const RdmRequest&) { return RdmAnswer::NoAnswer(); }, true,
         "Remote Device Initialisation"},
    };
    std::function<RdmAnswer(const RdmRequest&)> answer;
    unit.AttachScripted("hazer", 0x7FF1'0000'0A01ull,
                        [&answer](const RdmRequest& r) { return answer(r); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        ui.messages.clear();
        bool closedByItself = false;
        const int32_t code = OpenSelect([&](QWidget* select) {
            QPointer<QWidget> view(select);
            auto* list = select->findChild<QTreeWidget*>("ListDevices");
            auto* reset = select->findChild<QPushButton*>("ButtonReset");
            const bool settled = WaitUntil([&] {
                return !view || !view->isVisible() ||
                       (list->topLevelItemCount() == 2 && reset->isEnabled());
            });
            closedByItself = !view || !view->isVisible();
            if (closedByItself) return;
            EXPECT_TRUE(settled);
            ASSERT_NE(RowWith(list, 1, scripted), nullptr);
            ASSERT_NE(RowWith(list, 1, plain), nullptr);
            EXPECT_EQ(RowWith(list, 1, scripted)->text(2), "");
            EXPECT_FALSE(RowWith(list, 1, plain)->text(2).isEmpty());
            // The window is the person's again: a new discovery lists and reads both.
            answer = [](const RdmRequest&) { return RdmAnswer::Passed(); };
            ClickOn(reset);
            EXPECT_FALSE(reset->isEnabled());
            EXPECT_TRUE(WaitUntil([&] {
                return list->topLevelItemCount() == 2 && reset->isEnabled() &&
                       !RowWith(list, 1, scripted)->text(2).isEmpty();
            }));
            ClickOn(select->findChild<QPushButton*>("ButtonExit"));
        });
        EXPECT_EQ(closedByItself, c.closesByItself);
        EXPECT_EQ(code, 0);
        if (c.shown) {
            ASSERT_EQ(ui.messages.size(), 1u) << Titles(ui).join(" | ").toStdString();
            EXPECT_EQ(ui.messages[0].title, c.shown);
        } else {
            EXPECT_TRUE(ui.messages.empty()) << Titles(ui).join(" | ").toStdString();
        }
    }
}

// Enough fixtures that the unit finds them over several polls.
constexpr int kMany = 40;
class RediscoveryTest : public RdmFaultsTest {
  protected:
    RediscoveryTest()
        : RdmFaultsTest("unit \"DMX-QEL\"\nfixtures minimal 40 first-uid=7FF3:00000001\n") {}
};

TEST_F(RediscoveryTest, ADoubleClickWhileDiscoveryRunsOpensNothing) {
    int clicksWhilePolling = 0;
    QString opened;
    const int32_t code = OpenSelect([&](QWidget* select) {
        auto* list = select->findChild<QTreeWidget*>("ListDevices");
        auto* reset = select->findChild<QPushButton*>("ButtonReset");
        auto* progress = select->findChild<QLabel*>("LabelProgress");
        const auto idle = [&] { return list->topLevelItemCount() == kMany && reset->isEnabled(); };
        ASSERT_TRUE(WaitUntil(idle));
        // The previous discovery's models are still held while the new one runs; rows
        // come back one by one and the person double-clicks them as they appear.
        ClickOn(reset);
        QTimer person;
        person.setInterval(0);
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (reset->isEnabled() || !progress->text().isEmpty()) return;
            if (list->topLevelItemCount() == 0 || list->topLevelItemCount() == kMany) return;
            ++clicksWhilePolling;
            DoubleClick(list, list->topLevelItem(0));
        });
        person.start();
        ASSERT_TRUE(WaitUntil(idle));
        person.stop();
        // Once the discovery has finished the rows open their devices again.
        script.when("Device_Manage", [&](QWidget* manage) {
            opened = manage->windowTitle();
            manage->close();
        });
        DoubleClick(list, RowOf(list, 1));
        select->close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_GT(clicksWhilePolling, 0);
    EXPECT_EQ(script.seen.count("Device_Manage"), 1) << script.seen.join(", ").toStdString();
    EXPECT_TRUE(opened.startsWith("   Device:  ")) << opened.toStdString();
    EXPECT_TRUE(ui.messages.empty()) << Titles(ui).join(" | ").toStdString();
}

// The moving head lists a parameter of every kind a window handles.
class RowsByNameTest : public RdmFaultsTest {
  protected:
    RowsByNameTest() : RdmFaultsTest("unit \"DMX-QEL\"\nfixture moving-head uid=7FF1:00000575\n") {
        RegisterToolViews();
    }
};

TEST_F(RowsByNameTest, EachRowThatOpensAViewByNameOpensIt) {
    Client::QEL_StartDiscovery();
    ASSERT_TRUE(WaitUntil([] { return Client::QEL_DiscoveryState() == 1; }, 20000));
    RDM_Device head;
    head.Initialise(1);
    // Its firmware leaves one manufacturer parameter undescribed, told while it is built.
    ui.messages.clear();

    const struct {
        const char* pid;
        const char* view;
    } rows[] = {
        {"$0030", "Device_Status"},  {"$0031", "Device_Status"},  {"$8004", "Device_Config"},
        {"$00E0", "Device_DMX"},     {"$00E1", "Device_DMX"},     {"$00F0", "Device_DMX"},
        {"$0120", "Device_DMX"},     {"$0121", "Device_DMX"},     {"$0122", "Device_DMX"},
        {"$0401", "Device_Lamp"},    {"$0402", "Device_Lamp"},    {"$0403", "Device_Lamp"},
        {"$0404", "Device_Lamp"},    {"$0500", "Device_Display"}, {"$0501", "Device_Display"},
        {"$0600", "Device_PanTilt"}, {"$0601", "Device_PanTilt"}, {"$0602", "Device_PanTilt"},
        {"$0603", "Device_Clock"},   {"$1001", "Device_Reset"},
    };
    script.when("Device_Manage", [&](QWidget* manage) {
        auto* params = manage->findChild<QTreeWidget*>("ListParams");
        // The required parameters (the start address among them) are listed too.
        ClickOn(manage->findChild<QCheckBox*>("Check_ShowRequired"));
        for (const auto& row : rows) {
            SCOPED_TRACE(row.pid);
            QString opened;
            script.when(row.view, [&opened](QWidget* view) {
                opened = view->objectName();
                view->close();
            });
            DoubleClick(params, RowWith(params, 1, row.pid));
            EXPECT_EQ(opened, row.view);
            EXPECT_EQ(script.pending(), 0u);
            EXPECT_TRUE(manage->isVisible());
            EXPECT_TRUE(ui.messages.empty()) << Titles(ui).join(" | ").toStdString();
            ui.messages.clear();
        }
        manage->close();
    });
    EXPECT_EQ(test::OpenModal("Device_Manage", &head, nullptr, 120000), 0);
    EXPECT_EQ(script.pending(), 0u);
}

}  // namespace
}  // namespace qel
