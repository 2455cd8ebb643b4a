// The main window, the connection window and the device information window as a person
// uses them, against a simulated unit: what is offered in each state, connecting and
// disconnecting, the prompts, the mode, and the unit's identity.
#include "core/AUF_Registry.h"
#include "core/ErrTrap.h"
#include "core/HostSettings.h"
#include "core/LibraryBinding.h"
#include "core/UDC_Control.h"
#include "core/User_Main.h"
#include "forms/HCF_Form.h"
#include "simsupport/MainWindowTest.h"
#include "support/ViewSession.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace qel {
namespace {

using test::Choose;
using test::ClickOn;

// Reads the main window's status text, looking the label up by object name on each call so it
// reflects the state at that moment.
QString Status(QWidget* main) {
    return main->findChild<QLabel*>("Panel_Status")->text();
}

// An action counts as offered only if it exists, is visible and is enabled; a missing action is
// never offered.
bool Offered(QWidget* main, const char* action) {
    auto* a = main->findChild<QAction*>(action);
    return a != nullptr && a->isVisible() && a->isEnabled();
}

// Runs the views against the simulated unit that MainWindowTest sets up under the host name
// "ViewHost". The script, unit, control, ui, links, host and kSection used below come from that
// fixture.
class ViewsTest : public test::MainWindowTest {
  protected:
    ViewsTest() : MainWindowTest(QStringLiteral("ViewHost")) {}
};

TEST_F(ViewsTest, MainWindowOffersWhatFitsTheDisconnectedState) {
    // Each script.when step runs when the named view shows. A test ends when its step closes the
    // main window and OpenMain returns.
    script.when("User_Main", [](QWidget* main) {
        EXPECT_EQ(main->windowTitle(), "  Norvane DMX-QEL Plugin");
        EXPECT_EQ(Status(main), "Disconnected");
        EXPECT_TRUE(Offered(main, "Menu_Settings"));
        EXPECT_TRUE(Offered(main, "Menu_Connect"));
        // Disconnect is hidden rather than disabled, so only its visibility is checked.
        EXPECT_FALSE(main->findChild<QAction*>("Menu_Disconnect")->isVisible());
        for (const char* off : {"Menu_DeviceInfo", "Menu_RemoteManager", "Menu_FileOpen"}) {
            EXPECT_FALSE(Offered(main, off)) << off;
        }
        auto* rdm = main->findChild<QPushButton*>("Command_RDM");
        EXPECT_EQ(rdm->text(), "Configure RDM\nFixtures\n");
        EXPECT_FALSE(rdm->isEnabled());
        EXPECT_TRUE(main->findChild<QWidget*>("Image_PlugOff")->isVisible());
        EXPECT_FALSE(main->findChild<QWidget*>("Image_PlugOn")->isVisible());
        EXPECT_TRUE(main->findChild<QWidget*>("Image_FrameOff")->isVisible());
        EXPECT_FALSE(main->findChild<QWidget*>("Image_FrameOn")->isVisible());
        EXPECT_TRUE(main->findChild<QRadioButton*>("Option_Mode0")->isChecked());
        // A left click on the unit does nothing while disconnected.
        ClickOn(main->findChild<QWidget*>("Image_Device"));
        test::SaveShot(*main, "core", "User_Main_Disconnected");
        main->close();
    });
    OpenMain();
    // seen lists only User_Main, which shows that the click on the unit opened no other view.
    EXPECT_EQ(script.seen, QStringList{"User_Main"});
}

TEST_F(ViewsTest, ConnectShowsSearchingThenConnected) {
    QStringList statusDuringOpen;
    script.when("User_Main", [&](QWidget* main) {
        // The hook runs on each command the unit receives while connecting. Its first entry is
        // therefore the status shown before the unit answered.
        unit.onCommand = [&] { statusDuringOpen << Status(main); };
        Connect(main);
        // Cleared before the step returns, since the hook captures main and statusDuringOpen by
        // reference.
        unit.onCommand = nullptr;
        EXPECT_TRUE(control.Port().InUse());
        EXPECT_EQ(Status(main), "Connected");
        for (const char* on :
             {"Menu_DeviceInfo", "Menu_RemoteManager", "Menu_FileOpen", "Menu_Disconnect"}) {
            EXPECT_TRUE(Offered(main, on)) << on;
        }
        EXPECT_FALSE(Offered(main, "Menu_Settings"));
        // Once connected, Settings is withdrawn and Connect is hidden, the reverse of the
        // disconnected state.
        EXPECT_FALSE(main->findChild<QAction*>("Menu_Connect")->isVisible());
        EXPECT_TRUE(main->findChild<QPushButton*>("Command_RDM")->isEnabled());
        EXPECT_TRUE(main->findChild<QWidget*>("Image_PlugOn")->isVisible());
        EXPECT_TRUE(main->findChild<QWidget*>("Image_FrameOn")->isVisible());
        test::SaveShot(*main, "core", "User_Main_Connected");

        // Clicking the lit plug disconnects and releases the port.
        ClickOn(main->findChild<QWidget*>("Image_PlugOn"));
        EXPECT_FALSE(control.Port().InUse());
        EXPECT_EQ(Status(main), "Disconnected");
        main->close();
    });
    OpenMain();
    ASSERT_FALSE(statusDuringOpen.isEmpty());
    EXPECT_EQ(statusDuringOpen.first(), "Searching...");
    // Connecting starts no output: that is the host's to ask for.
    EXPECT_EQ(unit.OutputLevels(), "");
    // No message appeared during either the connect or the disconnect.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ViewsTest, ChoosingInWritesTheModeOnceAndStartsNothing) {
    script.when("User_Main", [&](QWidget* main) {
        const int before = unit.commands;
        auto* in = main->findChild<QRadioButton*>("Option_Mode1");
        // The first click on In stores DMXInActive as "True".
        ClickOn(in);
        EXPECT_EQ(HostSettings::GetSetting(host, kSection, "DMXInActive"), "True");
        // Overwriting the setting shows whether a second click writes again. It stays "untouched",
        // so clicking the option already chosen writes nothing.
        HostSettings::SaveSetting(host, kSection, "DMXInActive", "untouched");
        ClickOn(in);
        EXPECT_EQ(HostSettings::GetSetting(host, kSection, "DMXInActive"), "untouched");
        // The unit's command count is unchanged, so neither click sent a command.
        EXPECT_EQ(unit.commands, before);
        main->close();
    });
    OpenMain();
    // The controller keeps mode 1 after the window closes.
    EXPECT_EQ(control.Mode(), 1);
}

TEST_F(ViewsTest, DecliningThePluginUpdateSilencesItUntilTheNextLoad) {
    // A stored version newer than the plugin's prompts at opening; the scripted No declines it.
    AUF_Registry::SaveValue("Latest_Software", QString("9.0.0"));
    ui.answers = {MsgAnswer::No};
    script.when("User_Main", [](QWidget* main) { main->close(); });
    OpenMain();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "DMXControl Plugin Upgrade");
    EXPECT_EQ(ui.messages[0].text,
              "A more recent version of this Plugin is available.\nDo you want to download it now");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);

    script.when("User_Main", [](QWidget* main) { main->close(); });
    OpenMain();
    // A second opening with the same controller shows no new prompt.
    EXPECT_EQ(ui.messages.size(), 1u);  // hushed

    // Loaded again (a new controller): asked again, and Yes opens the support page.
    UDC_Control reloaded;
    // A new UDC_Control stands for a fresh load, so its prompt is not silenced. It opens through
    // its own root form rather than OpenMain.
    reloaded.Initialise(nullptr, host, kSection);
    ui.answers = {MsgAnswer::Yes};
    script.when("User_Main", [](QWidget* main) { main->close(); });
    HCF_Form root;
    root.OpenForm("User_Main", true, &reloaded);
    EXPECT_EQ(ui.messages.size(), 2u);
    // Yes opens the support page, recorded by the fixture's link catcher.
    EXPECT_EQ(links.opened, QStringList{"https://www.norvane.co.uk/support"});
}

// The check that brought a version that is no version told it once; stored all the
// same (by an older plugin, by hand), it is nothing known at every opening, quietly.
TEST_F(ViewsTest, AStoredPluginVersionThatIsNotOneIsNothingKnownAndTheWindowOpens) {
    // Each value is stored in turn, and the window must open with no prompt. seen gathers one
    // entry per opening, hence three.
    for (const char* latest : {"new.er", "9.0.0.<h1>Expired</h1>", "1.70000.0"}) {
        SCOPED_TRACE(latest);
        AUF_Registry::SaveValue("Latest_Software", QString(latest));
        script.when("User_Main", [](QWidget* main) { main->close(); });
        OpenMain();
        EXPECT_TRUE(ui.messages.empty());
    }
    EXPECT_EQ(script.seen, (QStringList{"User_Main", "User_Main", "User_Main"}));
}

TEST_F(ViewsTest, TheFirmwarePromptFollowsAConnectWhenANewerFirmwareIsKnown) {
    AUF_Registry::SaveValue("ModelFirmware-3", QString("2.5.0"));  // the unit has 2.4.17
    // No declines the firmware prompt that follows the connect.
    ui.answers = {MsgAnswer::No};
    script.when("User_Main", [&](QWidget* main) {
        Connect(main);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Firmware Upgrade");
        EXPECT_EQ(ui.messages[0].text,
                  "A more recent version of the firmware is available for your interface.\n"
                  "Do you want to download it now");
        // Declined: not asked again on the next connect.
        ClickOn(main->findChild<QWidget*>("Image_PlugOn"));
        // Clicking the plug off and then on disconnects and connects again without a second
        // prompt.
        ClickOn(main->findChild<QWidget*>("Image_PlugOff"));
        EXPECT_EQ(ui.messages.size(), 1u);
        main->close();
    });
    OpenMain();
}

TEST_F(ViewsTest, TheUnitsPopUpMenuFollowsTheState) {
    script.when("User_Main", [&](QWidget* main) {
        // The pop-up menu is read from User_Main directly. visible lists only the texts of visible
        // actions, so the expectations match what a person would see.
        auto* menu = static_cast<User_Main*>(main)->PopUpMenu();
        auto visible = [menu] {
            QStringList texts;
            for (QAction* a : menu->actions()) {
                if (a->isVisible()) texts << a->text();
            }
            return texts;
        };
        QTest::mouseClick(main->findChild<QWidget*>("Image_Device"), Qt::RightButton);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(visible(), QStringList{"&Connection"});
        menu->close();
        Connect(main);
        QTest::mouseClick(main->findChild<QWidget*>("Image_Device"), Qt::RightButton);
        // Once connected, the menu offers Device Info and Reprogram and no longer offers
        // Connection.
        EXPECT_EQ(visible(), (QStringList{"&Device Info", "&Reprogram"}));
        menu->close();
        main->close();
    });
    OpenMain();
}

TEST_F(ViewsTest, DeviceInformationShowsTheUnitsIdentity) {
    script.when("User_Main", [&](QWidget* main) {
        Connect(main);
        ClickOn(main->findChild<QWidget*>("Image_Device"));  // opens Device Info
        main->close();
    });
    script.when("System_Info", [](QWidget* info) {
        EXPECT_EQ(info->windowTitle(), "  Device Information");
        EXPECT_EQ(info->findChild<QLabel*>("Label_Name")->text(), "DMX-QEL");
        EXPECT_EQ(info->findChild<QLabel*>("Label_Serial")->text(), "20071234");
        EXPECT_EQ(info->findChild<QLabel*>("Label_Hardware")->text(), "Rev C");
        // The firmware label shows the version and the build on two lines.
        EXPECT_EQ(info->findChild<QLabel*>("Label_Firmware")->text(), "2.4.17\n  Build 1187");
        // The UID is shown as hex pairs, with a colon after the second pair.
        EXPECT_EQ(info->findChild<QLabel*>("Label_UID")->text(), "7F F0 : 01 32 43 42");
        test::SaveShot(*info, "core", "System_Info");
        QTest::mouseClick(info, Qt::LeftButton);  // a click anywhere closes it
    });
    OpenMain();
    EXPECT_TRUE(script.seen.contains("System_Info"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ViewsTest, DeviceInformationOfAUnitThatStopsAnswering) {
    script.when("User_Main", [&](QWidget* main) {
        Connect(main);
        // The unit stops answering after the connect, so gathering its information fails. Cancel
        // answers the prompt that follows.
        unit.Unplug();
        ui.answers = {MsgAnswer::Cancel};
        Choose(main, "Menu_DeviceInfo");
        // The view closed itself, and the window said why.
        ASSERT_GE(ui.messages.size(), 1u);
        // The first message carries the device information view's title.
        EXPECT_EQ(ui.messages[0].title, "Local Device Information");
        main->close();
    });
    OpenMain();
}

TEST_F(ViewsTest, TheConnectionWindowConnectsThroughTheMainWindow) {
    // Settings opens the connection window. The second User_Main step, registered below, runs when
    // the main window shows again after the connection window exits.
    script.when("User_Main", [](QWidget* main) { Choose(main, "Menu_Settings"); });
    script.when("Config_Port", [&](QWidget* port) {
        EXPECT_EQ(port->windowTitle(), "  Connect to Equipment");
        auto* kind = port->findChild<QComboBox*>("Combo_Connection");
        EXPECT_EQ(kind->currentText(), "USB Port");
        auto* list = port->findChild<QComboBox*>("Combo_Port");
        // One port is listed and none is chosen, so the connect plug stays disabled until a port
        // is picked.
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentIndex(), -1);
        auto* plug = port->findChild<QWidget*>("Image_Disconnected");
        EXPECT_FALSE(plug->isEnabled());
        list->setFocus();
        // The down arrow picks the only port, which enables the plug.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_TRUE(plug->isEnabled());
        test::SaveShot(*port, "core", "Config_Port");
        ClickOn(plug);
        EXPECT_TRUE(control.Port().InUse());
        EXPECT_TRUE(port->findChild<QWidget*>("Image_Connected")->isVisible());
        // While connected, the plug and the port list are withdrawn so the port cannot be changed
        // in use.
        EXPECT_FALSE(plug->isVisible());
        EXPECT_FALSE(list->isEnabled());
        // The main window behind it already says so.
        EXPECT_EQ(Status(qobject_cast<QWidget*>(HCF_Form::LoadedView("User_Main"))), "Connected");
        // Clicking the connected image disconnects and makes the list available again.
        ClickOn(port->findChild<QWidget*>("Image_Connected"));
        EXPECT_FALSE(control.Port().InUse());
        EXPECT_TRUE(list->isEnabled());
        // Exit closes the connection window, letting the second User_Main step run.
        ClickOn(port->findChild<QWidget*>("Image_Exit"));
    });
    script.when("User_Main", [](QWidget* main) { main->close(); });
    OpenMain();
    EXPECT_TRUE(ui.messages.empty());
}

// The unit's library, but releasing the port fails once with `failure`.
class FailingRelease : public LibraryBinding {
  public:
    // Installs itself as the library through SetLibrary and keeps what it replaced. previous_ is
    // declared last, so it is set after unit_ and failure_.
    FailingRelease(LibraryBinding& unit, int32_t failure)
        : unit_(unit), failure_(failure), previous_(SetLibrary(this)) {}
    // Restores the previous library, so the override lasts only as long as the object's scope.
    ~FailingRelease() override { SetLibrary(previous_); }

    // Every call except FreePort passes straight to the wrapped unit.
    int32_t PortCount() override { return unit_.PortCount(); }
    int32_t PortName(int32_t p, char* b, int32_t n) override { return unit_.PortName(p, b, n); }
    int32_t OpenPort(int32_t p) override { return unit_.OpenPort(p); }
    int32_t FreePort() override {
        // The real release always runs, so the port is freed. std::exchange returns the stored
        // failure and zeroes it, so only the first release reports it: -3 once, then the unit's
        // own result after that.
        const int32_t result = unit_.FreePort();
        const int32_t failure = std::exchange(failure_, 0);
        return failure != 0 ? failure : result;
    }
    int32_t Command(uint8_t* b, int32_t* n) override { return unit_.Command(b, n); }
    int32_t LastError(char* b, int32_t n) override { return unit_.LastError(b, n); }
    int32_t Version(char* b, int32_t n) override { return unit_.Version(b, n); }
    int32_t Reprogram(const char* path) override { return unit_.Reprogram(path); }
    int32_t ProgState() override { return unit_.ProgState(); }

  private:
    LibraryBinding& unit_;
    int32_t failure_;
    // The library in place before this one, restored by the destructor.
    LibraryBinding* previous_;
};

TEST_F(ViewsTest, AFailingDisconnectFromTheConnectionWindowIsTheMainWindowsToHandle) {
    // Each case gives the failure code returned by the release and whether the connection window
    // stays open after it.
    const struct {
        int32_t failure;
        bool portWindowStays;  // handled by the main window: the connection window goes on
    } cases[] = {{-1, true}, {-3, false}};
    for (const auto& c : cases) {
        // Messages are cleared for each case, so the count below concerns only this case.
        ui.messages.clear();
        bool stayed = false;
        script.when("User_Main", [](QWidget* main) { Choose(main, "Menu_Settings"); });
        script.when("Config_Port", [&](QWidget* port) {
            auto* list = port->findChild<QComboBox*>("Combo_Port");
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            ClickOn(port->findChild<QWidget*>("Image_Disconnected"));
            ASSERT_TRUE(control.Port().InUse());
            // Installed only around the disconnect click, and destroyed with the real library put
            // back when the step ends.
            FailingRelease failing(unit, c.failure);
            ClickOn(port->findChild<QWidget*>("Image_Connected"));
            // Even with a failing release the port counts as free, and the main window shows
            // Disconnected with its plug ready to connect again.
            EXPECT_FALSE(control.Port().InUse()) << c.failure;
            auto* main = qobject_cast<QWidget*>(HCF_Form::LoadedView("User_Main"));
            EXPECT_EQ(Status(main), "Disconnected") << c.failure;
            EXPECT_TRUE(main->findChild<QWidget*>("Image_PlugOff")->isEnabled());
            stayed = port->isVisible();
            // Left open only in the -1 case; Exit then closes it so the second User_Main step can
            // close the main window.
            if (stayed) ClickOn(port->findChild<QWidget*>("Image_Exit"));
        });
        script.when("User_Main", [](QWidget* main) { main->close(); });
        OpenMain();
        EXPECT_EQ(stayed, c.portWindowStays) << c.failure;
        // Told once, by the port, with no question after it.
        ASSERT_EQ(ui.messages.size(), 1u) << c.failure;
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok) << c.failure;
    }
}

TEST_F(ViewsTest, TheUnitsPopUpMenuWithoutAControllerIsToldNotThrown) {
    script.when("User_Main", [&](QWidget* main) {
        QTest::mouseClick(main->findChild<QWidget*>("Image_Device"), Qt::RightButton);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "User_Main.UpdateView");
        main->close();
    });
    HCF_Form root;
    // Opened with no controller at all. The right click on the unit then reports through a message
    // titled User_Main.UpdateView instead of letting an exception escape.
    root.OpenForm("User_Main", true, nullptr);
    EXPECT_TRUE(script.seen.contains("User_Main"));
}

TEST_F(ViewsTest, TheConnectionWindowRefusesOtherData) {
    script.when("User_Main", [&](QWidget* main) {
        // The connection window is given the controller itself, a UDC_Control, which it does not
        // take.
        HCF_Form::FormOf(main)->OpenForm("Config_Port", true, &control);
        main->close();
    });
    // Refused, it shows nothing to connect.
    script.when("Config_Port", [](QWidget* port) {
        EXPECT_EQ(port->findChild<QComboBox*>("Combo_Port")->count(), 0);
        EXPECT_FALSE(port->findChild<QWidget*>("Image_Disconnected")->isEnabled());
        port->close();
    });
    OpenMain();
    ASSERT_FALSE(ui.messages.empty());
    // The refusal is reported under the connection window's data setter.
    EXPECT_EQ(ui.messages[0].title, "Config_Port.Control (Set)");
    EXPECT_EQ(ui.messages[0].text, "Class Object \"UDC_Control\" not handled");
}

TEST_F(ViewsTest, CancellingTheFirmwareFileChangesNothing) {
    script.when("User_Main", [&](QWidget* main) {
        Connect(main);
        // FileOpen asks for a firmware file, and the dialog step below rejects it.
        Choose(main, "Menu_FileOpen");
        main->close();
    });
    script.when("CDW_FileFind", [](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Firmware Program File");
        static_cast<QFileDialog*>(dialog)->reject();
    });
    OpenMain();
    // Cancelling leaves SourceDir unstored.
    EXPECT_EQ(AUF_Registry::LoadText("SourceDir"), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ViewsTest, WindowsOpenedFromTheMainWindowReturnToIt) {
    QStringList opened;
    script.when("User_Main", [&](QWidget* main) {
        Connect(main);
        // The RDM button opens Device_Select, About opens Help_About, and the lit frame opens
        // Config_Frame.
        ClickOn(main->findChild<QPushButton*>("Command_RDM"));
        Choose(main, "Menu_HelpAbout");
        ClickOn(main->findChild<QWidget*>("Image_FrameOn"));
        main->close();
    });
    for (const char* name : {"Device_Select", "Help_About", "Config_Frame"}) {
        // name is captured by value because the loop variable ends with each iteration.
        script.when(name, [&opened, name](QWidget* view) {
            opened << name;
            view->close();
        });
    }
    OpenMain();
    // Each view opened in this order, and each close returned control to the main window, which
    // went on to the next click.
    EXPECT_EQ(opened, (QStringList{"Device_Select", "Help_About", "Config_Frame"}));
    // Nothing went wrong on the way: no message was shown.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ViewsTest, TheWebSiteLinkOpensTheProductPage) {
    script.when("User_Main", [&](QWidget* main) {
        auto* link = main->findChild<QLabel*>("Label_WebSite");
        EXPECT_TRUE(link->text().contains("Norvane Web Site"));
        // Emitting linkActivated with "product" acts as a click, and the window turns that key
        // into the product page address.
        emit link->linkActivated("product");
        main->close();
    });
    OpenMain();
    EXPECT_EQ(links.opened, QStringList{"https://www.norvane.co.uk/product/"});
}

}  // namespace
}  // namespace qel
