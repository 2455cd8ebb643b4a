// The plugin as the host drives it, through the seven methods called by name, against a
// simulated unit: output reaches the unit's frame, input reaches the helper, Configure
// pauses and resumes, Disable and Term release the port, and failures are reported.
#include "core/AUF_Registry.h"
#include "core/ErrTrap.h"
#include "core/FDF_Port.h"
#include "core/HostSettings.h"
#include "core/IO_Tasks.h"
#include "core/QtUiServices.h"
#include "core/UDC_Control.h"
#include "core/UDC_Interface.h"
#include "simsupport/Levels.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/InputHelper.h"
#include "support/ModalScript.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace qel {
namespace {

using test::Choose;
using test::ClickOn;

const QString kHost = QStringLiteral("TestHost");
const QString kFile = QStringLiteral("Norvane-QEL.out.so");

using test::Levels;

// The host's side: calls by name, as a late-bound client makes them.
class HostCalls {
  public:
    explicit HostCalls(QObject* plugin) : plugin_(plugin) {}

    QString PluginName() {
        QString name;
        EXPECT_TRUE(QMetaObject::invokeMethod(plugin_, "PluginName", Q_RETURN_ARG(QString, name)));
        return name;
    }
    bool Init(QObject* helper) {
        return Call("Init", Q_ARG(QString, kHost), Q_ARG(QString, kFile), Q_ARG(QObject*, helper));
    }
    bool Configure() { return Call("Configure"); }
    bool Enable() { return Call("Enable"); }
    bool SetChannel(int slot, int level) {
        return Call("SetChannel", Q_ARG(int, slot), Q_ARG(int, level));
    }
    bool Disable() { return Call("Disable"); }
    bool Term() { return Call("Term"); }
    int ErrorNumber() const { return plugin_->property("ErrorNumber").toInt(); }
    QString ErrorDescription() const { return plugin_->property("ErrorDescription").toString(); }

  private:
    template <typename... Args>
    bool Call(const char* method, Args... args) {
        bool result = false;
        EXPECT_TRUE(QMetaObject::invokeMethod(plugin_, method, Q_RETURN_ARG(bool, result), args...))
            << method;
        return result;
    }
    QObject* plugin_;
};

class PluginTest : public ::testing::Test {
  protected:
    PluginTest() {
        AUF_Registry::SaveValue("PortUsed", QString());
        HostSettings::SaveSetting(kHost, "Plugins\\" + kFile, "DMXInActive", "False");
    }

    // Init with the unit remembered, as on every start after the first.
    void InitRemembered() {
        AUF_Registry::SaveValue("PortUsed", QString("DMX-QEL"));
        EXPECT_FALSE(host.Init(&helper));
    }

    // The person connects in the main window through the connection window.
    void ConnectThroughTheWindows() {
        script.when("User_Main", [](QWidget* main) { Choose(main, "Menu_Connect"); })
            .when("Config_Port",
                  [](QWidget* port) {
                      auto* list = port->findChild<QComboBox*>("Combo_Port");
                      ASSERT_EQ(list->count(), 1);
                      EXPECT_FALSE(port->findChild<QWidget*>("Image_Disconnected")->isEnabled());
                      list->setFocus();
                      QTest::keyClick(list, Qt::Key_Down);  // the person picks the unit
                      EXPECT_EQ(list->currentText(), "DMX-QEL");
                      ClickOn(port->findChild<QWidget*>("Image_Disconnected"));
                      EXPECT_TRUE(port->findChild<QWidget*>("Image_Connected")->isVisible());
                      port->close();
                  })
            .when("User_Main", [](QWidget* main) { main->close(); });
    }

    test::ScriptedUi ui;
    test::SimUnitLibrary unit;
    InputHelper helper;
    UDC_Interface plugin;
    HostCalls host{&plugin};
    test::ModalScript script;
};

TEST_F(PluginTest, OffersTheSevenMethodsByNameInOrder) {
    const char* const signatures[] = {"PluginName()",
                                      "Init(QString,QString,QObject*)",
                                      "Configure()",
                                      "Enable()",
                                      "SetChannel(int,int)",
                                      "Disable()",
                                      "Term()"};
    int previous = -1;
    for (const char* signature : signatures) {
        const int index = plugin.metaObject()->indexOfMethod(signature);
        ASSERT_GE(index, 0) << signature;
        EXPECT_GT(index, previous) << signature;
        EXPECT_EQ(plugin.metaObject()->method(index).access(), QMetaMethod::Public);
        previous = index;
    }
    EXPECT_EQ(host.PluginName(), "Norvane DMX-QEL Plugin");
}

TEST_F(PluginTest, EnableWithTheRememberedUnitStartsOutputWithoutAWindow) {
    InitRemembered();
    EXPECT_TRUE(host.Enable());
    EXPECT_TRUE(script.seen.isEmpty());
    EXPECT_EQ(unit.OutputLevels(), Levels({}, 24));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PluginTest, LevelsReachTheUnitAndTheFrameGrows) {
    InitRemembered();
    host.Enable();
    // Each level goes out once the host's burst of calls is over.
    EXPECT_TRUE(host.SetChannel(30, 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.OutputLevels(), Levels({{30, 200}}, 30));
    EXPECT_TRUE(host.SetChannel(30, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.OutputLevels(), Levels({{30, 100}}, 30));

    const int before = unit.commands;
    for (auto [slot, level] : {std::pair{0, 10}, {513, 10}, {1, 256}, {1, -1}}) {
        EXPECT_FALSE(host.SetChannel(slot, level)) << slot << "," << level;
        EXPECT_EQ(host.ErrorNumber(), 0);
    }
    EXPECT_EQ(unit.commands, before);  // nothing sent
    EXPECT_TRUE(host.SetChannel(512, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.OutputLevels().size(), 512u);
}

TEST_F(PluginTest, EnableWithoutAPortLetsThePersonConnectFirst) {
    EXPECT_FALSE(host.Init(&helper));
    ConnectThroughTheWindows();
    EXPECT_TRUE(host.Enable());
    EXPECT_EQ(script.pending(), 0u);
    // The port opened in the window is seized again, and output runs.
    EXPECT_TRUE(plugin.Control()->Port().InUse());
    EXPECT_EQ(unit.OutputLevels(), Levels({}, 24));
    EXPECT_EQ(AUF_Registry::LoadText("PortUsed"), "DMX-QEL");
}

TEST_F(PluginTest, EnableAnswersTrueWhateverThePersonDoes) {
    EXPECT_FALSE(host.Init(&helper));
    script.when("User_Main", [](QWidget* main) { main->close(); });
    EXPECT_TRUE(host.Enable());
    EXPECT_FALSE(plugin.Control()->Port().InUse());
    EXPECT_EQ(unit.OutputLevels(), "");
}

TEST_F(PluginTest, ConfigurePausesOutputAndResumesIt) {
    InitRemembered();
    host.Enable();
    host.SetChannel(1, 50);
    std::string duringWindow = "not seen";
    script.when("User_Main", [&](QWidget* main) {
        duringWindow = unit.OutputLevels();
        host.SetChannel(2, 60);  // the host keeps calling while the window is open
        main->close();
    });
    EXPECT_TRUE(host.Configure());
    EXPECT_EQ(duringWindow, "");  // paused
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 50}, {2, 60}}, 24));
}

TEST_F(PluginTest, ACallInsideTheWindowNeitherEndsThePluginNorChangesConfiguresOutcome) {
    InitRemembered();
    host.Enable();
    script.when("User_Main", [&](QWidget* main) {
        EXPECT_FALSE(host.Term());  // refused: Configure is still using the plugin
        EXPECT_EQ(host.ErrorNumber(), kErrInvalidCall);
        main->close();
    });
    EXPECT_TRUE(host.Configure());
    EXPECT_EQ(host.ErrorNumber(), 0);
    ASSERT_NE(plugin.Control(), nullptr);
    EXPECT_EQ(unit.OutputLevels(), Levels({}, 24));
}

TEST_F(PluginTest, ConfigureReopensAPortThePersonDisconnected) {
    InitRemembered();
    host.Enable();
    script.when("User_Main", [](QWidget* main) {
        Choose(main, "Menu_Disconnect");
        main->close();
    });
    EXPECT_TRUE(host.Configure());
    EXPECT_TRUE(plugin.Control()->Port().InUse());
    EXPECT_EQ(unit.OutputLevels(), Levels({}, 24));
}

TEST_F(PluginTest, ConfigureWhileDisabledLeavesThePortClosed) {
    EXPECT_FALSE(host.Init(&helper));
    ConnectThroughTheWindows();
    EXPECT_TRUE(host.Configure());
    EXPECT_FALSE(plugin.Control()->Port().InUse());
    EXPECT_EQ(unit.OutputLevels(), "");
}

TEST_F(PluginTest, InputModeDeliversReceivedLevelsToTheHelper) {
    HostSettings::SaveSetting(kHost, "Plugins\\" + kFile, "DMXInActive", "True");
    InitRemembered();
    unit.UseScriptedInput();
    EXPECT_TRUE(host.Enable());
    EXPECT_FALSE(host.SetChannel(1, 10));
    unit.Receive(0, "\x05\x06\x07");
    QTRY_COMPARE_WITH_TIMEOUT(helper.received.size(), size_t(3), 2000);
    EXPECT_EQ(helper.received, (std::vector<std::pair<int, int>>{{1, 5}, {2, 6}, {3, 7}}));
    EXPECT_EQ(unit.OutputLevels(), "");  // input mode sends nothing
    EXPECT_TRUE(host.Disable());
    auto* tasks = qobject_cast<IO_Tasks*>(FindForm("IO_Tasks"));
    ASSERT_NE(tasks, nullptr);
    EXPECT_FALSE(tasks->Polling());
}

TEST_F(PluginTest, DisableAndTermReleaseThePort) {
    InitRemembered();
    host.Enable();
    EXPECT_TRUE(host.Disable());
    EXPECT_EQ(unit.OutputLevels(), "");
    EXPECT_FALSE(plugin.Control()->Port().InUse());

    host.Enable();
    EXPECT_FALSE(host.Term());  // without Disable: the port manager's end closes it
    EXPECT_EQ(plugin.Control(), nullptr);
    EXPECT_EQ(unit.FreePort(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PluginTest, CallsAfterTermFailWithoutHarmAndInitStartsAgain) {
    InitRemembered();
    host.Term();
    EXPECT_FALSE(host.Enable());
    EXPECT_EQ(host.ErrorNumber(), kErrObjectNotSet);
    EXPECT_FALSE(host.SetChannel(1, 1));
    EXPECT_FALSE(host.Disable());
    EXPECT_FALSE(host.Init(&helper));
    EXPECT_EQ(host.ErrorNumber(), 0);
    EXPECT_TRUE(host.Enable());
    EXPECT_EQ(unit.OutputLevels(), Levels({}, 24));
}

TEST_F(PluginTest, FaultsThatAreNoPluginErrorsReachTheHostAsRunTimeErrors) {
    struct Row {
        std::function<void()> fault;
        int number;
        QString description;
    };
    const Row rows[] = {
        {[] { throw std::bad_alloc(); }, kErrOutOfMemory, "Out of memory"},
        {[] { throw std::runtime_error("queue broken"); }, kErrInternal,
         "Internal error: queue broken"},
    };
    InitRemembered();
    ASSERT_TRUE(host.Enable());
    for (const Row& row : rows) {
        // Through a host call.
        unit.onCommand = row.fault;
        EXPECT_FALSE(host.Configure());
        EXPECT_EQ(host.ErrorNumber(), row.number);
        EXPECT_EQ(host.ErrorDescription(), row.description);
        // Through the levels' sending, after the host's call returned: shown once.
        unit.onCommand = nullptr;
        ASSERT_TRUE(host.Enable());
        ui.messages.clear();
        unit.onCommand = row.fault;
        EXPECT_TRUE(host.SetChannel(1, row.number));  // a level the unit does not hold
        QCoreApplication::processEvents();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Norvane DMX-QEL Plugin - Channel Update");
        EXPECT_EQ(ui.messages[0].text, row.description);
        unit.onCommand = nullptr;
    }
}

// Output running, the unit pulled out: the host's levels are kept, the person is told
// once, and the unit gets the whole current universe soon after it is back.
class LostUnitTest : public PluginTest {
  protected:
    void Lose() {
        InitRemembered();
        ASSERT_TRUE(host.Enable());
        host.SetChannel(1, 5);
        QCoreApplication::processEvents();
        unit.Unplug();
        EXPECT_TRUE(host.SetChannel(1, 10));  // kept: it reaches the unit once it is back
        QCoreApplication::processEvents();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Norvane DMX-QEL Plugin - Channel Update");
        EXPECT_EQ(
            ui.messages[0].text,
            "Problem with connection to Equipment\nIf problem persists then check USB cables");
        EXPECT_FALSE(plugin.property("UnitOnline").toBool());
        // The host goes on sending: no more messages, the levels are kept.
        EXPECT_TRUE(host.SetChannel(2, 30));
        EXPECT_TRUE(host.SetChannel(100, 7));
        EXPECT_EQ(host.ErrorNumber(), 0);
        QTest::qWait(UDC_Control::kRecoverEveryMs + 100);  // looked for, not there
        EXPECT_EQ(ui.messages.size(), 1u);
    }
};

TEST_F(LostUnitTest, OutputResumesWithTheWholeUniverseWhenTheUnitIsBack) {
    Lose();
    unit.Replug();
    QElapsedTimer back;
    back.start();
    const std::string universe = Levels({{1, 10}, {2, 30}, {100, 7}}, 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return unit.OutputLevels() == universe; }, 2000));
    EXPECT_LT(back.elapsed(), 2000);
    EXPECT_TRUE(plugin.property("UnitOnline").toBool());
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(host.SetChannel(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 10}, {2, 30}, {3, 3}, {100, 7}}, 100));
}

TEST_F(LostUnitTest, UnderTheRealMessageTheHostGoesOnAndTheUnitIsFoundAgain) {
    QtUiServices real;
    ScopedUi scope(real);
    InitRemembered();
    ASSERT_TRUE(host.Enable());
    unit.Unplug();
    // The person reads the message while the unit is put back and the host goes on
    // sending; they click OK once the unit holds the levels again.
    int boxes = 0;
    QString text;
    bool heldUnderTheBox = false;
    const std::string universe = Levels({{1, 10}, {2, 20}}, 24);
    QTimer person;
    QElapsedTimer reading;
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        if (!reading.isValid()) {
            ++boxes;
            text = box->text();
            reading.start();
            unit.Replug();
            host.SetChannel(2, 20);
        } else if (unit.OutputLevels() == universe || reading.elapsed() > 3000) {
            heldUnderTheBox = unit.OutputLevels() == universe;
            reading.invalidate();
            box->button(QMessageBox::Ok)->click();
        }
    });
    person.start(20);
    EXPECT_TRUE(host.SetChannel(1, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes == 1 && !reading.isValid(); }, 5000));
    person.stop();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text,
              "Problem with connection to Equipment\nIf problem persists then check USB cables");
    EXPECT_TRUE(heldUnderTheBox);
    EXPECT_EQ(unit.OutputLevels(), universe);
    EXPECT_TRUE(plugin.property("UnitOnline").toBool());
}

TEST_F(LostUnitTest, InputResumesWhenTheUnitIsBack) {
    HostSettings::SaveSetting(kHost, "Plugins\\" + kFile, "DMXInActive", "True");
    InitRemembered();
    unit.UseScriptedInput();
    ASSERT_TRUE(host.Enable());
    unit.Unplug();
    // The poll's question, answered Cancel, then the communication error: once.
    QTRY_COMPARE_WITH_TIMEOUT(ui.messages.size(), size_t(2), 2000);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(ui.messages[1].text, "Communication error with Local Device");
    EXPECT_FALSE(plugin.property("UnitOnline").toBool());
    EXPECT_FALSE(host.SetChannel(1, 1));  // input mode refuses levels, lost or not
    QTest::qWait(UDC_Control::kRecoverEveryMs + 100);

    unit.Replug();
    unit.UseScriptedInput();
    unit.Receive(0, "\x05\x06");
    EXPECT_TRUE(QTest::qWaitFor([&] { return helper.received.size() >= 2; }, 2000));
    EXPECT_EQ(helper.received[0], std::make_pair(1, 5));
    EXPECT_EQ(helper.received[1], std::make_pair(2, 6));
    EXPECT_TRUE(plugin.property("UnitOnline").toBool());
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(LostUnitTest, DisableDuringTheLossEndsTheSearch) {
    Lose();
    EXPECT_TRUE(host.Disable());
    EXPECT_FALSE(plugin.Control()->Port().InUse());
    unit.Replug();
    const int commands = unit.commands;
    QTest::qWait(UDC_Control::kRecoverEveryMs * 2);
    EXPECT_EQ(unit.commands, commands);  // not looked for, not opened
    EXPECT_EQ(ui.messages.size(), 1u);
    // Enabled again: the levels set meanwhile go out.
    EXPECT_TRUE(host.Enable());
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 10}, {2, 30}, {100, 7}}, 100));
}

TEST_F(LostUnitTest, TermDuringTheLossReleasesEverything) {
    Lose();
    EXPECT_FALSE(host.Term());  // Term answers False by its own rule
    EXPECT_EQ(host.ErrorNumber(), 0);
    EXPECT_EQ(plugin.Control(), nullptr);
    unit.Replug();
    const int commands = unit.commands;
    QTest::qWait(UDC_Control::kRecoverEveryMs * 2);
    EXPECT_EQ(unit.commands, commands);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(LostUnitTest, ConfigureDuringTheLossShowsTheSearchAndResumesAfterwards) {
    Lose();
    QString status;
    script.when("User_Main", [&](QWidget* main) {
        status = main->findChild<QLabel*>("Panel_Status")->text();
        test::SaveShot(*main, "core", "User_Main_Searching");
        main->close();
    });
    EXPECT_TRUE(host.Configure());
    EXPECT_EQ(status, "Searching...");
    unit.Replug();
    const std::string universe = Levels({{1, 10}, {2, 30}, {100, 7}}, 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return unit.OutputLevels() == universe; }, 2000));
    EXPECT_EQ(ui.messages.size(), 1u);
}

// The unit gone when the traffic starts again: the person is told once by the start,
// the host gets the outcome it always got, and the unit is looked for as one lost
// during the traffic.
struct StartCase {
    const char* name;
    // Starts the traffic with the unit going away on the way; returns the host's
    // answer.
    std::function<bool(LostUnitTest&)> start;
    bool answer;
    const char* title;
};

class LossFoundAtTheStartTest : public LostUnitTest,
                                public ::testing::WithParamInterface<StartCase> {
  public:
    bool ConfigureWhileItGoes() {
        InitRemembered();
        EXPECT_TRUE(host.Enable());
        host.SetChannel(1, 10);
        QCoreApplication::processEvents();
        script.when("User_Main", [&](QWidget* main) {
            unit.Unplug();  // pulled out while the person looks at the window
            EXPECT_TRUE(host.SetChannel(2, 20));
            main->close();
        });
        return host.Configure();
    }
    bool EnableWhileItGoes() {
        InitRemembered();
        EXPECT_TRUE(host.SetChannel(1, 10));
        EXPECT_TRUE(host.SetChannel(2, 20));
        // Gone after answering its probe (three commands), as the frame goes out.
        int commands = 0;
        unit.onCommand = [&] {
            if (++commands == 4) unit.Unplug();
        };
        const bool answer = host.Enable();
        unit.onCommand = nullptr;
        return answer;
    }
};

TEST_P(LossFoundAtTheStartTest, IsLookedForAndTheUniverseGoesOutWhenTheUnitIsBack) {
    const StartCase& c = GetParam();
    EXPECT_EQ(c.start(*this), c.answer);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, c.title);
    EXPECT_EQ(ui.messages[0].text,
              "Problem with connection to Equipment\nIf problem persists then check USB cables");
    EXPECT_FALSE(plugin.property("UnitOnline").toBool());
    EXPECT_TRUE(host.SetChannel(3, 30));
    QTest::qWait(UDC_Control::kRecoverEveryMs + 100);  // looked for, not there

    unit.Replug();
    const std::string universe = Levels({{1, 10}, {2, 20}, {3, 30}}, 24);
    EXPECT_TRUE(QTest::qWaitFor([&] { return unit.OutputLevels() == universe; }, 2000));
    EXPECT_TRUE(plugin.property("UnitOnline").toBool());
    EXPECT_EQ(ui.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LossFoundAtTheStartTest,
    ::testing::Values(
        StartCase{"ClosingConfigure",
                  [](LostUnitTest& t) {
                      return static_cast<LossFoundAtTheStartTest&>(t).ConfigureWhileItGoes();
                  },
                  false, "Norvane DMX-QEL Plugin - Start Function"},
        StartCase{"Enable",
                  [](LostUnitTest& t) {
                      return static_cast<LossFoundAtTheStartTest&>(t).EnableWhileItGoes();
                  },
                  false, "Norvane DMX-QEL Plugin - Start Function"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// The main window open during the loss: its status follows the search, and the traffic
// waits for the window to close.
TEST_F(LostUnitTest, TheMainWindowSaysWhenTheUnitIsBackAndTheTrafficWaitsForItToClose) {
    Lose();
    QString before;
    bool onlineWhileLost = true;
    bool connectedInTheWindow = false;
    std::string heldWhileOpen = "unset";
    script.when("User_Main", [&](QWidget* main) {
        auto* status = main->findChild<QLabel*>("Panel_Status");
        before = status->text();
        onlineWhileLost = plugin.property("UnitOnline").toBool();
        unit.Replug();
        connectedInTheWindow = QTest::qWaitFor([&] { return status->text() == "Connected"; }, 2000);
        heldWhileOpen = unit.OutputLevels();
        main->close();
    });
    EXPECT_TRUE(host.Configure());
    EXPECT_EQ(before, "Searching...");
    EXPECT_FALSE(onlineWhileLost);
    EXPECT_TRUE(connectedInTheWindow);
    EXPECT_EQ(heldWhileOpen, "");  // paused: nothing sent while the window is open
    EXPECT_EQ(unit.OutputLevels(), Levels({{1, 10}, {2, 30}, {100, 7}}, 100));
    EXPECT_TRUE(plugin.property("UnitOnline").toBool());
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Input running, the unit pulled out: the poll's question answered Cancel and the
// communication error.
class LostInputTest : public PluginTest {
  protected:
    void Lose() {
        HostSettings::SaveSetting(kHost, "Plugins\\" + kFile, "DMXInActive", "True");
        InitRemembered();
        unit.UseScriptedInput();
        ASSERT_TRUE(host.Enable());
        unit.Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(ui.messages.size(), size_t(2), 2000);
        ASSERT_FALSE(plugin.property("UnitOnline").toBool());
    }
};

// Disable or Term in the middle of an input loss: the search ends with the traffic and
// nothing more is told.
struct InputEndCase {
    const char* name;
    bool term;
};

class InputEndDuringTheLossTest : public LostInputTest,
                                  public ::testing::WithParamInterface<InputEndCase> {};

TEST_P(InputEndDuringTheLossTest, EndsTheSearchAndThePoll) {
    Lose();
    IO_Tasks* tasks = qobject_cast<IO_Tasks*>(FindForm("IO_Tasks"));
    ASSERT_NE(tasks, nullptr);
    if (GetParam().term) {
        EXPECT_FALSE(host.Term());
        EXPECT_EQ(plugin.Control(), nullptr);
    } else {
        EXPECT_TRUE(host.Disable());
        EXPECT_FALSE(plugin.Control()->Port().InUse());
    }
    EXPECT_EQ(host.ErrorNumber(), 0);
    unit.Replug();
    unit.UseScriptedInput();
    unit.Receive(0, "\x05");
    const int commands = unit.commands;
    QTest::qWait(UDC_Control::kRecoverEveryMs * 2);
    EXPECT_EQ(unit.commands, commands);  // not looked for, not polled
    EXPECT_FALSE(tasks->Polling());
    EXPECT_TRUE(helper.received.empty());
    EXPECT_EQ(ui.messages.size(), 2u);
    // Started again, the poll goes on.
    if (GetParam().term) {
        EXPECT_FALSE(host.Init(&helper));
    }
    EXPECT_TRUE(host.Enable());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !helper.received.empty(); }, 2000));
    EXPECT_EQ(helper.received[0], std::make_pair(1, 5));
    EXPECT_EQ(ui.messages.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputEndDuringTheLossTest,
                         ::testing::Values(InputEndCase{"Disable", false},
                                           InputEndCase{"Term", true}),
                         [](const ::testing::TestParamInfo<InputEndCase>& info) {
                             return info.param.name;
                         });

TEST_F(LostInputTest, ConfigureDuringTheLossShowsTheSearchAndThePollGoesOnAfterwards) {
    Lose();
    QString status;
    script.when("User_Main", [&](QWidget* main) {
        status = main->findChild<QLabel*>("Panel_Status")->text();
        main->close();
    });
    EXPECT_TRUE(host.Configure());
    EXPECT_EQ(status, "Searching...");
    unit.Replug();
    unit.UseScriptedInput();
    unit.Receive(0, "\x07");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !helper.received.empty(); }, 2000));
    EXPECT_EQ(helper.received[0], std::make_pair(1, 7));
    EXPECT_TRUE(plugin.property("UnitOnline").toBool());
    EXPECT_EQ(ui.messages.size(), 2u);
}

// A host call that comes while the unit, back again, is being reopened: during its
// probe (the first command) or the whole frame (the fourth). A command that waits for
// the unit lets window events, and so the host, in; the test makes the call there.
enum class During { Probe = 1, Frame = 4 };
enum class HostCall { Disable, Term, Configure };

struct RecoveryCase {
    const char* name;
    During during;
    HostCall call;
};

class CallDuringTheRecoveryTest : public LostUnitTest,
                                  public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(CallDuringTheRecoveryTest, LeavesThePluginAsTheCallSaysAndTellsNothingMore) {
    const RecoveryCase& c = GetParam();
    Lose();
    QString status;
    if (c.call == HostCall::Configure) {
        script.when("User_Main", [&](QWidget* main) {
            status = main->findChild<QLabel*>("Panel_Status")->text();
            main->close();
        });
    }
    bool answer = false;
    bool called = false;
    int commands = 0;
    // The controller must outlive the reopen it is running, whatever the call did.
    bool goneUnderTheReopen = false;
    bool gone = false;
    QObject watch;  // ends the watching with the test's own variables
    QObject::connect(plugin.Control(), &QObject::destroyed, &watch, [&] { gone = true; });
    unit.onCommand = [&] {
        if (called || ++commands != static_cast<int>(c.during)) return;
        called = true;
        switch (c.call) {
            case HostCall::Disable:
                answer = host.Disable();
                break;
            case HostCall::Term:
                answer = host.Term();
                break;
            case HostCall::Configure:
                answer = host.Configure();
                break;
        }
        goneUnderTheReopen = gone;
    };
    unit.Replug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 2000));
    QTest::qWait(UDC_Control::kRecoverEveryMs * 2);  // whatever was under the call is over
    unit.onCommand = nullptr;
    EXPECT_FALSE(goneUnderTheReopen);
    EXPECT_EQ(host.ErrorNumber(), 0);
    const std::string universe = Levels({{1, 10}, {2, 30}, {100, 7}}, 100);
    switch (c.call) {
        case HostCall::Disable: {
            EXPECT_TRUE(answer);
            EXPECT_FALSE(plugin.Control()->Port().InUse());
            EXPECT_FALSE(plugin.Control()->Active());
            const int after = unit.commands;
            QTest::qWait(UDC_Control::kRecoverEveryMs * 2);
            EXPECT_EQ(unit.commands, after);  // nothing looked for
            EXPECT_TRUE(host.Enable());
            EXPECT_EQ(unit.OutputLevels(), universe);
            break;
        }
        case HostCall::Term: {
            EXPECT_FALSE(answer);  // Term answers False by its own rule
            EXPECT_EQ(plugin.Control(), nullptr);
            EXPECT_TRUE(gone);
            const int after = unit.commands;
            QTest::qWait(UDC_Control::kRecoverEveryMs * 2);
            EXPECT_EQ(unit.commands, after);
            // The unit was let go: a new start takes it again.
            EXPECT_FALSE(host.Init(&helper));
            EXPECT_TRUE(host.Enable());
            EXPECT_TRUE(host.SetChannel(1, 10));
            QCoreApplication::processEvents();
            EXPECT_EQ(unit.OutputLevels(), Levels({{1, 10}}, 24));
            break;
        }
        case HostCall::Configure:
            EXPECT_TRUE(answer);
            // The port is open again once the unit has answered its probe.
            EXPECT_EQ(status, c.during == During::Probe ? "Searching..." : "Connected");
            EXPECT_TRUE(QTest::qWaitFor([&] { return unit.OutputLevels() == universe; }, 2000));
            EXPECT_TRUE(plugin.Control()->Active());
            EXPECT_TRUE(plugin.property("UnitOnline").toBool());
            break;
    }
    EXPECT_EQ(ui.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallDuringTheRecoveryTest,
    ::testing::Values(RecoveryCase{"DisableDuringTheProbe", During::Probe, HostCall::Disable},
                      RecoveryCase{"DisableDuringTheFrame", During::Frame, HostCall::Disable},
                      RecoveryCase{"TermDuringTheProbe", During::Probe, HostCall::Term},
                      RecoveryCase{"TermDuringTheFrame", During::Frame, HostCall::Term},
                      RecoveryCase{"ConfigureDuringTheProbe", During::Probe, HostCall::Configure},
                      RecoveryCase{"ConfigureDuringTheFrame", During::Frame, HostCall::Configure}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qel
