/*
 * Lets a person pick a port and connect to or disconnect from the equipment through it. Initialise
 * takes the FDF_Port from the form's data and the opener from the form's Ancestor(1), then Setup
 * fills the port list and ShowState shows which plug image can be clicked. Picking a port sets the
 * port's index, and clicking a plug image makes the opener seize or release the port. Every step
 * reaches the port through Port(), which fails while no port was taken.
 */
#include "core/Config_Port.h"

#include "core/CoreArt.h"
#include "core/ErrHandler.h"
#include "core/FDF_Port.h"
#include "core/FDF_PortEI.h"
#include "core/ImageButton.h"
#include "core/Text.h"
#include "core/UiServices.h"
#include "core/WinRes.h"
#include "forms/HCF_Combo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qel {

using namespace ErrTrap;

Config_Port::Config_Port(QWidget* parent) : HCF_Dialog(parent) {
    setObjectName("Config_Port");
    setWindowTitle(QStringLiteral("  Connect to Equipment"));

    ports_ = new HCF_Combo(this);
    auto* frame = new QGroupBox(QStringLiteral("Connection Details"), this);
    frame->setObjectName("Frame_Connection");
    auto* grid = new QGridLayout(frame);
    auto* connectionLabel = new QLabel(QStringLiteral("Connection:"), frame);
    connectionLabel->setObjectName("Label_Connection");
    // Only one kind of connection is offered.
    connection_ = new QComboBox(frame);
    connection_->setObjectName("Combo_Connection");
    connection_->addItem(QStringLiteral("USB Port"));
    connection_->setCurrentIndex(0);
    auto* portLabel = new QLabel(QStringLiteral("Port:"), frame);
    portLabel->setObjectName("Label_Port");
    portList_ = new QComboBox(frame);
    portList_->setObjectName("Combo_Port");
    portList_->setMinimumContentsLength(18);
    // ports_ drives portList_: items are added and chosen through it, and its Change signal
    // reports a pick.
    ports_->Initialise(portList_);
    grid->addWidget(connectionLabel, 0, 0);
    grid->addWidget(connection_, 0, 1);
    grid->addWidget(portLabel, 1, 0);
    grid->addWidget(portList_, 1, 1);

    connected_ = new ImageButton("Image_Connected", CoreArt::Plug(true), this);
    connected_->setToolTip(QStringLiteral("Disconnect from Equipment"));
    disconnected_ = new ImageButton("Image_Disconnected", CoreArt::Plug(false), this);
    disconnected_->setToolTip(QStringLiteral("Connect to Equipment"));
    exit_ = new ImageButton("Image_Exit", CoreArt::Exit(), this);
    exit_->setToolTip(QStringLiteral("Close"));
    auto* instruction = new QLabel(QStringLiteral("Define Connection Settings"), this);
    instruction->setObjectName("Label_Instruction");

    auto* images = new QHBoxLayout;
    images->addWidget(connected_);
    images->addWidget(disconnected_);
    images->addStretch(1);
    images->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instruction);
    layout->addWidget(frame);
    layout->addLayout(images);
    // Until Setup runs, only the disabled connect image shows.
    connected_->hide();
    disconnected_->setEnabled(false);

    connect(ports_, &HCF_Combo::Change, this, &Config_Port::PortChosen);
    // The disconnected image connects when clicked, and the connected one disconnects.
    connect(disconnected_, &ImageButton::clicked, this, [this] { PlugClick(true); });
    connect(connected_, &ImageButton::clicked, this, [this] { PlugClick(false); });
    connect(exit_, &ImageButton::clicked, this, &QWidget::close);
    WinRes::AdjustForm(this);
}

FDF_Port& Config_Port::Port() const {
    // Throws kErrObjectNotSet while no port was taken from the form's data.
    if (port_.isNull()) throw RunTimeError(kErrObjectNotSet);
    return *port_;
}

void Config_Port::Initialise() {
    Handler h{objectName() + QStringLiteral(".Control (Set)"),
              {On(ErrAPI_Connection).show(QStringLiteral("Connection Port")).passOn()}};
    h.run([&] {
        HCF_Form* form = Form();
        if (form->DataIsSet()) {
            // Form data of any other class is reported through LocalError.
            if (form->DataClass() != QLatin1String("FDF_Port")) {
                LocalError(QStringLiteral("Class Object ") + Quote(form->DataClass()) +
                           QStringLiteral(" not handled"));
            }
            port_ = form->Data<FDF_Port>();
        }
        // This is nullptr when that ancestor is not an FDF_PortEI; PlugClick then fails with
        // kErrObjectNotSet.
        opener_ = dynamic_cast<FDF_PortEI*>(form->Ancestor(1));
        Setup();
    });
}

void Config_Port::Setup() {
    Handler h{objectName() + QStringLiteral(".Initialise"),
              {On(ErrAPI_PortStatus).then([this](const PluginError& e) {
                   // The library names no ports while one is open: close it and try again,
                   // once; a library that still refuses is a failure like any other.
                   if (resetting_) throw e;
                   // Keeps resetting_ true for the one retry and clears it on leaving, even when
                   // the retry throws, so a later Setup may reset again.
                   const struct Resetting {
                       bool& flag;
                       explicit Resetting(bool& f) : flag(f) { flag = true; }
                       ~Resetting() { flag = false; }
                   } resetting{resetting_};
                   Port().Release();
                   Ui().messageBox(QStringLiteral("Connection Port"),
                                   QStringLiteral("Resetting Connection"), MsgIcon::Exclamation,
                                   MsgButtons::Ok);
                   Setup();
               }),
               On(ErrAPI_Connection).passOn()}};
    h.run([&] {
        FDF_Port& port = Port();
        bool ready = port.Ready();
        const int count = port.Items();
        portList_->clear();
        for (int i = 1; i <= count; ++i)
            ports_->AddItem(i, port.Item(i));
        if (port.Index() >= 1 && port.Index() <= count) {
            // Blocks ports_' signals, so showing the current choice does not reach PortChosen and
            // write the index back to the port.
            const QSignalBlocker quiet(ports_);
            ports_->Value(port.Index());
        } else {
            // No port chosen yet: the list shows none, so that the person picks one.
            portList_->setCurrentIndex(-1);
            // Without a chosen port nothing can be connected, whatever Ready reported.
            ready = false;
        }
        ShowState(ready);
    });
}

// There are three looks. A ready port in use shows the connected image, which disconnects; a ready
// free port shows an enabled connect image; a port that is not ready shows the connect image
// disabled. The port list is locked while the port is in use.
void Config_Port::ShowState(bool ready) {
    const bool inUse = Port().InUse();
    portList_->setEnabled(!inUse);
    if (ready) {
        connected_->setVisible(inUse);
        disconnected_->setVisible(!inUse);
        disconnected_->setEnabled(true);
    } else {
        connected_->setVisible(false);
        disconnected_->setVisible(true);
        disconnected_->setEnabled(false);
    }
}

void Config_Port::PortChosen(int32_t value) {
    Handler h{objectName() + QStringLiteral(".Combo_Port_Click")};
    h.runInEvent([&] {
        Port().SetIndex(value);
        // The connect image is enabled only when the port reports ready with the new index.
        disconnected_->setEnabled(Port().Ready());
    });
}

// Passing true seizes the port through the opener, and false releases it. A comms failure, or a
// lost connection after the question, closes the window as a comms error. Error 0 is shown and
// passed on; anything else is shown under "Local connection" and closes the window with that
// error.
void Config_Port::PlugClick(bool connect) {
    const QString local = QStringLiteral("Local connection");
    Handler h{objectName() + QStringLiteral(" - Action Connect Click"),
              {On(ErrSYS_Comms).then([this](const PluginError&) { BugOut(ErrSYS_Comms); }),
               On(ErrAPI_Connection).ask(local).then([this](const PluginError&) {
                   BugOut(ErrSYS_Comms);
               }),
               On(0).show().passOn(),
               Otherwise().show(local).then([this](const PluginError& e) { BugOut(e); })}};
    h.runInEvent([&] {
        h.step([&] {
            if (opener_ == nullptr) throw RunTimeError(kErrObjectNotSet);
            if (connect) {
                opener_->Seize();
            } else {
                opener_->Release();
            }
        });
        // Brings the images and the port list lock up to date with the port's state after the
        // change.
        ShowState(Port().Ready());
    });
}

}  // namespace qel
