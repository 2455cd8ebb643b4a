/*
 * Builds the plugin's main window in code and sends most of the person's actions through an
 * ErrTrap handler that reports failures under a location starting with kName. Nothing touches a
 * unit until Initialise takes the UDC_Control from the form's data; Setup then selects the mode,
 * draws the view and may ask about a plugin update. UpdateView sets what is shown and enabled from
 * whether the port is in use, and most actions end by calling it. Connect and disconnect both go
 * through RunConnection, which turns comms and connection errors into ConnectFailed.
 */
#include "core/User_Main.h"

#include "core/AUF_Registry.h"
#include "core/AUF_WebLink.h"
#include "core/Client.h"
#include "core/CoreArt.h"
#include "core/ErrHandler.h"
#include "core/ImageButton.h"
#include "core/ModuleFolder.h"
#include "core/Text.h"
#include "core/UDC_Control.h"
#include "core/UiServices.h"
#include "core/WebPages.h"
#include "core/WinRes.h"
#include "forms/CDW_FileFind.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qel {

using namespace ErrTrap;

namespace {

// Prefix of every handler location here; procedure texts are appended as they stand, so
// ".UpdateView" gives "User_Main.UpdateView" and " - Action Port Release" gives "User_Main -
// Action Port Release".
const QString kName = QStringLiteral("User_Main");

// Adds a menu item and gives it an object name, the same way for the menu bar and the device
// pop-up.
QAction* Item(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

// The folder of the plugin module: where a firmware file is looked for first.
QString PluginFolder() {
    const QString folder = ModuleFolder();
    // ModuleFolder may come back empty; then the application's own folder is used instead.
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

}  // namespace

User_Main::User_Main(QWidget* parent) : HCF_Dialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("  Norvane DMX-QEL Plugin"));

    auto* bar = new QMenuBar(this);
    bar->setObjectName("MenuBar");
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName("Menu_File");
    menuFileOpen_ = Item(file, "Menu_FileOpen", QStringLiteral("&Load"));
    menuExit_ = Item(file, "Menu_Exit", QStringLiteral("&Exit"));
    QMenu* connection = bar->addMenu(QStringLiteral("&Connection"));
    connection->setObjectName("Menu_Connection");
    menuSettings_ = Item(connection, "Menu_Settings", QStringLiteral("&Settings"));
    menuConnect_ = Item(connection, "Menu_Connect", QStringLiteral("&Connect"));
    menuDisconnect_ = Item(connection, "Menu_Disconnect", QStringLiteral("&Disconnect"));
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName("Menu_Tools");
    menuDeviceInfo_ = Item(tools, "Menu_DeviceInfo", QStringLiteral("&Device Info"));
    menuRemoteManager_ = Item(tools, "Menu_RemoteManager", QStringLiteral("&Remote Manager"));
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName("Menu_Help");
    menuHelpAbout_ = Item(help, "Menu_HelpAbout", QStringLiteral("&About"));
    menuHelpUpdate_ = Item(help, "Menu_HelpUpdate", QStringLiteral("&Updates"));

    popUp_ = new QMenu(this);
    popUp_->setObjectName("PopUp_Device");
    popUpConnection_ = Item(popUp_, "PopUp_Connection", QStringLiteral("&Connection"));
    popUpDeviceInfo_ = Item(popUp_, "PopUp_DeviceInfo", QStringLiteral("&Device Info"));
    popUpReprogram_ = Item(popUp_, "PopUp_Reprogram", QStringLiteral("&Reprogram"));

    // The plug and frame images come in off and on pairs, built from the same art with a flag.
    device_ = new ImageButton("Image_Device", CoreArt::Device(), this);
    device_->setToolTip(QStringLiteral("Local Device"));
    plugOff_ = new ImageButton("Image_PlugOff", CoreArt::Plug(false), this);
    plugOff_->setToolTip(QStringLiteral("Connect to Equipment"));
    plugOn_ = new ImageButton("Image_PlugOn", CoreArt::Plug(true), this);
    plugOn_->setToolTip(QStringLiteral("Disconnect from Equipment"));
    frameOff_ = new ImageButton("Image_FrameOff", CoreArt::FrameSettings(false), this);
    frameOff_->setToolTip(QStringLiteral("DMX and RDM Frame Settings"));
    frameOn_ = new ImageButton("Image_FrameOn", CoreArt::FrameSettings(true), this);
    frameOn_->setToolTip(QStringLiteral("DMX and RDM Frame Settings"));

    auto* modeFrame = new QGroupBox(QStringLiteral("Mode"), this);
    modeFrame->setObjectName("Frame_Mode");
    auto* modeLayout = new QHBoxLayout(modeFrame);
    // Index 0 is Out and 1 is In; the same index goes to ModeClick and from there to SetMode.
    const QString modeNames[2] = {QStringLiteral("Out"), QStringLiteral("In")};
    for (int i = 0; i < 2; ++i) {
        modes_[i] = new QRadioButton(modeNames[i], modeFrame);
        modes_[i]->setObjectName(QStringLiteral("Option_Mode%1").arg(i));
        modeLayout->addWidget(modes_[i]);
        connect(modes_[i], &QRadioButton::clicked, this, [this, i] { ModeClick(i); });
    }

    rdm_ = new QPushButton(this);
    rdm_->setObjectName("Command_RDM");
    // The href is never read: the link's activation at the end of the constructor opens
    // WebPages::Product() whatever it says.
    webSite_ = new QLabel(QStringLiteral("<a href=\"product\">Norvane Web Site</a>"), this);
    webSite_->setObjectName("Label_WebSite");
    webSite_->setTextFormat(Qt::RichText);  // our own link, the one label that is not plain
    // Only the link reacts, to mouse and keyboard; the text itself cannot be selected.
    webSite_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("StatusBar");
    statusBar->setSizeGripEnabled(false);
    status_ = new QLabel(statusBar);
    status_->setObjectName("Panel_Status");
    // Plain text, so no status text set later is read as markup.
    status_->setTextFormat(Qt::PlainText);
    statusBar->addWidget(status_, 1);

    auto* grid = new QGridLayout;
    // The plug pair shares cell (0,1) and the frame pair cell (0,2); UpdateView shows exactly one
    // of each pair, so they sit on top of each other. The device image and the RDM button span
    // both rows.
    grid->addWidget(device_, 0, 0, 2, 1);
    grid->addWidget(plugOff_, 0, 1);
    grid->addWidget(plugOn_, 0, 1);
    grid->addWidget(frameOff_, 0, 2);
    grid->addWidget(frameOn_, 0, 2);
    grid->addWidget(modeFrame, 1, 1, 1, 2);
    grid->addWidget(rdm_, 0, 3, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(grid);
    layout->addWidget(webSite_, 0, Qt::AlignRight);
    layout->addWidget(statusBar);

    // Before anything else: the size adjustment, and the button's caption.
    WinRes::AdjustForm(this);
    rdm_->setText(QStringLiteral("Configure RDM\nFixtures\n"));

    connect(menuFileOpen_, &QAction::triggered, this, &User_Main::SelectProgFile);
    connect(popUpReprogram_, &QAction::triggered, this, &User_Main::SelectProgFile);
    connect(menuExit_, &QAction::triggered, this, &QWidget::close);
    // Settings and Connection open the port configuration with the port as data, or with no data
    // while no controller is set.
    connect(menuSettings_, &QAction::triggered, this, [this] {
        OpenView(QStringLiteral(".Menu_Settings_Click"), QStringLiteral("Config_Port"),
                 control_ ? &control_->Port() : nullptr);
    });
    connect(popUpConnection_, &QAction::triggered, this, [this] {
        OpenView(QStringLiteral(".PopUp_Connection_Click"), QStringLiteral("Config_Port"),
                 control_ ? &control_->Port() : nullptr);
    });
    connect(menuConnect_, &QAction::triggered, this,
            [this] { Connect(QStringLiteral(".Menu_Connect_Click")); });
    connect(menuDisconnect_, &QAction::triggered, this, &User_Main::Disconnect);
    connect(plugOff_, &ImageButton::clicked, this,
            [this] { Connect(QStringLiteral(".Image_Plug_Click")); });
    connect(plugOn_, &ImageButton::clicked, this, &User_Main::Disconnect);
    // Device info gets the port's interface state as data, or nothing while no controller is set.
    connect(menuDeviceInfo_, &QAction::triggered, this, [this] {
        OpenView(QStringLiteral(".Menu_DeviceInfo_Click"), QStringLiteral("System_Info"),
                 control_ ? &control_->Port().IState() : nullptr);
    });
    connect(popUpDeviceInfo_, &QAction::triggered, this, [this] {
        OpenView(QStringLiteral(".PopUp_DeviceInfo_Click"), QStringLiteral("System_Info"),
                 control_ ? &control_->Port().IState() : nullptr);
    });
    // One handler for the Remote Manager item and the RDM button, both opening Device_Select with
    // no data.
    const auto remote = [this] {
        OpenView(QStringLiteral(" - Remote Device Management"), QStringLiteral("Device_Select"),
                 nullptr);
    };
    connect(menuRemoteManager_, &QAction::triggered, this, remote);
    connect(rdm_, &QPushButton::clicked, this, remote);
    connect(frameOn_, &ImageButton::clicked, this, [this] {
        OpenView(QStringLiteral(" - DMX Setup Click"), QStringLiteral("Config_Frame"), nullptr);
    });
    connect(menuHelpAbout_, &QAction::triggered, this, [this] {
        OpenView(QStringLiteral(".Menu_HelpAbout_Click"), QStringLiteral("Help_About"), nullptr);
    });
    connect(menuHelpUpdate_, &QAction::triggered, this, [this] {
        OpenView(QStringLiteral(".Menu_HelpUpdate_Click"), QStringLiteral("Help_Update"),
                 control_ ? &control_->Port().IState() : nullptr);
    });
    // A click opens device info only when connected; a pop-up request shows the device menu at the
    // given point.
    connect(device_, &ImageButton::clicked, this, &User_Main::DeviceClick);
    connect(device_, &ImageButton::popUpRequested, this, &User_Main::DevicePopUp);
    connect(webSite_, &QLabel::linkActivated, this,
            [this] { OpenWebLink(this, WebPages::Product()); });

    // Until a controller arrives nothing is connected.
    plugOn_->hide();
    frameOn_->hide();
    status_->setText(QStringLiteral("Disconnected"));
}

// QPointer turns null when the controller object is destroyed, so this fails with kErrObjectNotSet
// both before Initialise and after the controller is gone; callers that must not fail test
// control_ themselves, as the lambdas in the constructor do.
UDC_Control& User_Main::Control() const {
    if (control_.isNull()) throw RunTimeError(kErrObjectNotSet);
    return *control_;
}

void User_Main::Initialise() {
    Handler h{kName + QStringLiteral(".Control (Set)")};
    h.run([&] {
        HCF_Form* form = Form();
        // A form without data leaves the window as constructed: disconnected, with no controller.
        if (!form->DataIsSet()) return;
        // Only a UDC_Control is accepted; any other data class is reported as a local error under
        // this handler's location.
        if (form->DataClass() != QLatin1String("UDC_Control")) {
            LocalError(QStringLiteral("Class Object ") + Quote(form->DataClass()) +
                       QStringLiteral(" not handled"));
        }
        control_ = form->Data<UDC_Control>();
        // A unit lost or found again during the traffic shows in the status at once.
        connect(control_, &UDC_Control::UnitChanged, this, &User_Main::UpdateView,
                Qt::UniqueConnection);
        // Setup needs control_ set, since all it does goes through Control(); Qt::UniqueConnection
        // above keeps a second Initialise from connecting UnitChanged twice.
        Setup();
    });
}

void User_Main::Setup() {
    Handler h{kName + QStringLiteral(".Initialise")};
    h.run([&] {
        // Mode 1 checks In; any other mode value checks Out.
        modes_[Control().Mode() == 1 ? 1 : 0]->setChecked(true);
        UpdateView();
        // The plugin prompt comes last, after the view is drawn, and may open a message box.
        PluginUpdatePrompt();
    });
}

void User_Main::UpdateView() {
    Handler h{kName + QStringLiteral(".UpdateView")};
    h.run([&] {
        // This one flag decides every element below: Settings, Connection and the off images only
        // while the port is not in use; Load, device info, Remote Manager, Reprogram, RDM and the
        // on images only while it is.
        const bool connected = Control().Port().InUse();
        menuFileOpen_->setEnabled(connected);
        menuSettings_->setEnabled(!connected);
        menuConnect_->setVisible(!connected);
        menuDisconnect_->setVisible(connected);
        menuDeviceInfo_->setEnabled(connected);
        menuRemoteManager_->setEnabled(connected);
        popUpConnection_->setVisible(!connected);
        popUpDeviceInfo_->setVisible(connected);
        popUpReprogram_->setVisible(connected);
        plugOff_->setVisible(!connected);
        plugOn_->setVisible(connected);
        frameOff_->setVisible(!connected);
        frameOn_->setVisible(connected);
        rdm_->setEnabled(connected);
        // A unit lost during the traffic is still the plugin's, and being looked for.
        status_->setText(!connected                ? QStringLiteral("Disconnected")
                         : Control().Port().Lost() ? QStringLiteral("Searching...")
                                                   : QStringLiteral("Connected"));
    });
}

void User_Main::Seize() {
    // The plug stays disabled for the whole call and is enabled again on both ways out, normal and
    // thrown, so a second click cannot start a second seize meanwhile.
    plugOff_->setEnabled(false);
    try {
        FDF_Port& port = Control().Port();
        // A port that is not Ready opens the port settings instead of connecting.
        if (port.Ready()) {
            status_->setText(QStringLiteral("Searching..."));
            // repaint draws the label at once instead of at the next pass of the event loop, so
            // the text shows while Seize runs.
            status_->repaint();
            Ui().setBusyPointer(true);
            // Restores the normal pointer when the block ends, also when Seize or the prompt
            // throws.
            struct Normal {
                ~Normal() { Ui().setBusyPointer(false); }
            } normal;
            port.Seize();
            // The firmware question is asked only after Seize returned without throwing.
            FirmwareUpdatePrompt();
        } else {
            // The person picks a port there, and the connection window connects
            // through this again.
            Form()->OpenForm(QStringLiteral("Config_Port"), true, &port);
        }
    } catch (...) {
        plugOff_->setEnabled(true);
        UpdateView();
        throw;
    }
    plugOff_->setEnabled(true);
    UpdateView();
}

void User_Main::Release() {
    // Asked by the connection window: its failures are this window's, as when the
    // person disconnects here; what is not handled here goes on to the asker.
    RunConnection(
        kName + QStringLiteral(" - Action Port Release"), [this] { ReleasePort(); }, false);
}

void User_Main::ReleasePort() {
    plugOn_->setEnabled(false);
    try {
        Control().Port().Release();
    } catch (...) {
        // The port is released whatever the library said: the window must say so.
        plugOn_->setEnabled(true);
        UpdateView();
        throw;
    }
    plugOn_->setEnabled(true);
    UpdateView();
}

void User_Main::ConnectFailed() {
    plugOff_->setEnabled(true);
    plugOn_->setEnabled(true);
    UpdateView();
    // The status is forced to Disconnected after UpdateView, even if the port still reports being
    // in use.
    status_->setText(QStringLiteral("Disconnected"));
}

void User_Main::RunConnection(const QString& location, const std::function<void()>& action,
                              bool inEvent) {
    // Comms errors go straight to ConnectFailed without being shown here; connection errors are
    // first shown under the title Local Device Connection. Other errors are not named here.
    Handler h{location,
              {On(ErrSYS_Comms).then([this](const PluginError&) { ConnectFailed(); }),
               On(ErrAPI_Connection)
                   .show(QStringLiteral("Local Device Connection"))
                   .then([this](const PluginError&) { ConnectFailed(); })}};
    // Actions from a click run with runInEvent; Release, asked by the connection window, uses run.
    if (inEvent) {
        h.runInEvent(action);
    } else {
        h.run(action);
    }
}

void User_Main::Connect(const QString& procedure) {
    // procedure tells which way in was used, the Connect menu item or the plug image, so the same
    // failure is reported under each.
    RunConnection(kName + procedure, [this] { Seize(); });
}

void User_Main::Disconnect() {
    RunConnection(kName + QStringLiteral(" - Action Port Release"), [this] { ReleasePort(); });
}

void User_Main::OpenView(const QString& procedure, const QString& view, QObject* data) {
    Handler h{kName + procedure};
    h.runInEvent([&] {
        Form()->OpenForm(view, true, data);
        // UpdateView follows OpenForm, so the window shows the port as it stands after the view.
        UpdateView();
    });
}

void User_Main::ModeClick(int index) {
    Handler h{kName + QStringLiteral(".Option_Mode_Click")};
    // index comes from the radio button's connection, 0 for Out and 1 for In; the view is not
    // redrawn here.
    h.runInEvent([&] { Control().SetMode(index); });
}

void User_Main::DeviceClick() {
    // Without a controller, or while the port is not in use, a click does nothing.
    if (control_ && control_->Port().InUse()) {
        OpenView(QStringLiteral(".Image_Device_Click"), QStringLiteral("System_Info"),
                 &control_->Port().IState());
    }
}

void User_Main::DevicePopUp(const QPoint& where) {
    Handler h{kName + QStringLiteral(".Image_Device_MouseUp")};
    h.runInEvent([&] {
        // UpdateView first, so the pop-up shows Connection, or Device Info and Reprogram, to match
        // the port.
        UpdateView();
        popUp_->popup(where);
    });
}

// Both status objects answer Updates and Hush the same way.
template <typename Status>
void User_Main::UpdatePrompt(Status& status, const QString& title, const QString& text) {
    // A stored version that cannot be read is told by the status object itself; it must
    // not cost the person the window, or every opening fails the same way.
    Handler h{kName + QStringLiteral(".UpdatePrompt"), {Otherwise().show().absorb()}};
    // run gives no value when Updates failed; value_or(false) makes that a no, so the failure is
    // shown once and no question follows.
    if (!h.run([&] { return status.Updates(); }).value_or(false)) return;
    const QString question = text + QStringLiteral("\nDo you want to download it now");
    // Yes opens the support page; No calls Hush on the same status object.
    if (Ui().messageBox(title, question, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes) {
        OpenWebLink(this, WebPages::Support());
    } else {
        status.Hush();
    }
}

void User_Main::PluginUpdatePrompt() {
    // The plugin's own status object; FirmwareUpdatePrompt uses the port's interface state
    // instead.
    UpdatePrompt(Control().SState(), QStringLiteral("DMXControl Plugin Upgrade"),
                 QStringLiteral("A more recent version of this Plugin is available."));
}

void User_Main::FirmwareUpdatePrompt() {
    UpdatePrompt(Control().Port().IState(), QStringLiteral("Firmware Upgrade"),
                 QStringLiteral("A more recent version of the firmware is available for your "
                                "interface."));
}

void User_Main::SelectProgFile() {
    // Local errors are shown under Firmware Upload and absorbed; every other error is shown under
    // the same title and passed on.
    Handler h{kName + QStringLiteral(".SelectProgFile"),
              {On(ErrSYS_Local).show(QStringLiteral("Firmware Upload")).absorb(),
               Otherwise().show(QStringLiteral("Firmware Upload")).passOn()}};
    h.runInEvent([&] {
        CDW_FileFind find;
        find.AddFilter(QStringLiteral("Flash Files "), QStringLiteral("FUD"));
        find.AddFilter(QStringLiteral("All Files "), QStringLiteral("*"));
        find.Caption(QStringLiteral("Firmware Program File"));
        // The search starts in the folder stored as SourceDir, or in the plugin's folder when none
        // is stored.
        find.FilePath(AUF_Registry::LoadText(QStringLiteral("SourceDir"), PluginFolder()));
        for (uint32_t option : {0x80000u, 0x200000u, 0x2u, 0x100000u, 0x4u, 0x200u, 0x1000000u}) {
            find.AddOption(option);
        }
        find.Search(this, false);
        // No file chosen: nothing is stored and nothing is sent.
        if (find.FileCount() == 0) return;
        // The chosen folder is stored for the next search before any later step can fail.
        AUF_Registry::SaveValue(QStringLiteral("SourceDir"), find.FilePath());
        const QString path = QDir(find.FilePath()).filePath(find.FileName(1));
        // Nobody would follow an upgrade without its window: it must exist first.
        if (!HCF_Form::IsRegistered(QStringLiteral("Config_Prog"))) {
            LocalError(QStringLiteral("Form ") + Quote(QStringLiteral("Config_Prog")) +
                       QStringLiteral(" not found"));
        }
        // Programming is handed to the client first, then the programming window opens, then the
        // interface state is probed and the view redrawn.
        Client::QEL_ReProgram(path);
        Form()->OpenForm(QStringLiteral("Config_Prog"), true);
        Control().Port().IState().Probe(true);
        UpdateView();
    });
}

}  // namespace qel
