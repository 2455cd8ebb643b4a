/*
 * Runs device discovery on the unit, lists the devices as they are found, then builds one
 * RDM_Device model per device. Opening the window or pressing Re Discover starts the one-shot
 * reDiscover_ timer, whose tick starts discovery and starts cycleTime_. cycleTime_ then polls
 * every 250 ms, adding a row for each new UID until discovery reports done or an error. When it is
 * done, BuildDevices reads each device into a fresh set of models, rewrites each row with the
 * model description, and swaps the set into devices_. A double-click opens Device_Manage on the
 * model for that row. closeEvent holds the window open until a build in progress finishes.
 */
#include "rdm/Device_Select.h"

#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/UiServices.h"
#include "forms/HCF_List.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCodec.h"
#include "rdm/RdmUid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qel {

using namespace ErrTrap;

namespace {
// Title of the message boxes that the discovery handlers show or ask with.
const QString kDiscovery = QStringLiteral("Device Discovery");
// Parameter whose string value fills a row's Description column once the model is built.
constexpr int32_t kModelDescription = 0x0080;
}  // namespace

Device_Select::Device_Select(QWidget* parent) : HCF_Dialog(parent, ViewData::None()) {
    setWindowTitle(QStringLiteral("Remote Equipment"));

    auto* instruction = new QLabel(
        QStringLiteral("Click on a device in the list below, to open its control window."));
    instruction->setObjectName(QStringLiteral("LabelInstruction"));

    devicesView_ = new QTreeWidget;
    devicesView_->setObjectName(QStringLiteral("ListDevices"));
    list_ = new HCF_List(this);
    list_->Initialise(devicesView_, 20);
    list_->AddCol(QStringLiteral("Item"), 600);
    list_->AddCol(QStringLiteral("Unique ID"), 1600);
    list_->AddCol(QStringLiteral("Description"), 4000);
    connect(list_, &HCF_List::DblClick, this, &Device_Select::DeviceListDblClick);

    // While the models are built the person sees which device is being read.
    progress_ = new QLabel;
    progress_->setObjectName(QStringLiteral("LabelProgress"));

    reset_ = new QPushButton(QStringLiteral("Re Discover"));
    reset_->setObjectName(QStringLiteral("ButtonReset"));
    reset_->setToolTip(QStringLiteral("Re discover devices"));
    reset_->setAutoDefault(false);
    connect(reset_, &QPushButton::clicked, this, &Device_Select::ResetClick);
    exit_ = new QPushButton(QStringLiteral("Exit"));
    exit_->setObjectName(QStringLiteral("ButtonExit"));
    exit_->setToolTip(QStringLiteral("Close Device Selector"));
    exit_->setAutoDefault(false);
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);

    reDiscover_ = new QTimer(this);
    reDiscover_->setObjectName(QStringLiteral("ReDiscover"));
    // The 1 ms timer only moves the discovery start onto the event loop; ReDiscoverTick stops it
    // on its first tick, so it fires once for each start.
    reDiscover_->setInterval(1);
    connect(reDiscover_, &QTimer::timeout, this, &Device_Select::ReDiscoverTick);
    cycleTime_ = new QTimer(this);
    cycleTime_->setObjectName(QStringLiteral("CycleTime"));
    cycleTime_->setInterval(250);
    connect(cycleTime_, &QTimer::timeout, this, &Device_Select::CycleTick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(reset_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instruction);
    layout->addWidget(devicesView_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

Device_Select::~Device_Select() = default;

RDM_Device* Device_Select::Device(int index) const {
    // Rows are 1-based and devices_ is 0-based: index 1 gives devices_[0], while 0 or anything
    // above DeviceCount() gives nullptr.
    if (index < 1 || index > DeviceCount()) return nullptr;
    return devices_[static_cast<size_t>(index - 1)];
}

void Device_Select::Initialise() {
    // The view opens starting a discovery.
    reset_->setEnabled(false);
    reDiscover_->start();
}

void Device_Select::ResetClick() {
    reset_->setEnabled(false);
    reDiscover_->start();
}

// Both timers are stopped so that no tick reaches the client after an error closes the window or
// the window closes.
void Device_Select::StopAll() {
    reDiscover_->stop();
    cycleTime_->stop();
}

void Device_Select::ReDiscoverTick() {
    // Builds a handler action that stops both timers and bails out with the given code; comms
    // failures pass ErrSYS_Comms and the rest pass 0.
    const auto close = [this](int32_t code) {
        return [this, code](const PluginError&) {
            StopAll();
            BugOut(code);
        };
    };
    Handler h{
        kName + QStringLiteral(".ReDiscover_Timer"),
        {On(ErrAPI_DeviceMissig).show(kDiscovery).then(close(ErrSYS_Comms)),
         On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kDiscovery).then(close(ErrSYS_Comms)),
         On(ErrQEL_CommandInst).show(kDiscovery).then(close(0)),
         Otherwise().show().then(close(0))}};
    h.runInEvent([&] {
        // Stopped before the blocking start call, so the timer cannot tick again while discovery
        // is being started.
        reDiscover_->stop();
        // The busy pointer stays on until CycleTick's first tick turns it off.
        Ui().setBusyPointer(true);
        h.step([] { Client::QEL_StartDiscovery(); });
        // With listed_ at 0, the next poll re-adds every device from row 1 into the cleared list.
        listed_ = 0;
        list_->DelAll();
        // The rows now belong to this discovery; the models still held are the last one's.
        modelsListed_ = false;
        cycleTime_->start();
    });
}

void Device_Select::CycleTick() {
    const auto close = [this](int32_t code) {
        return [this, code](const PluginError&) {
            StopAll();
            BugOut(code);
        };
    };
    Handler h{
        kName + QStringLiteral(".CycleTimer_Timer"),
        {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kDiscovery).then(close(ErrSYS_Comms)),
         On(ErrRDM_Response_Format, ErrRDM_Response_Missing, ErrRDM_Response_Mutex).absorb(),
         On(ErrRDM_Response_Corrupting).show(kDiscovery).then(close(0)),
         On(ErrSYS_Device).then(close(0)), Otherwise().show().then(close(0))}};
    // A nested tick (the client processes events while it waits) must not poll again.
    if (building_) return;
    Ui().setBusyPointer(false);
    // Wraps each client call in a handler step, so a failed call can be retried with the busy
    // pointer shown again.
    const auto step = [&h](auto f) {
        return h.step([&] {
            try {
                return f();
            } catch (...) {
                // Retry repeats the step with the busy pointer, as the person waits again.
                Ui().setBusyPointer(true);
                throw;
            }
        });
    };
    h.runInEvent([&] {
        const int32_t st = step([] { return Client::QEL_DiscoveryState(); });
        // The state word packs the device count in the low byte and the state above it; for
        // example 0x0103 (259) means 3 devices found in state 1.
        const int count = st & 0xFF;
        const int state = st / 256;
        // Only rows listed_+1 to count are added, so each poll adds just the devices found since
        // the last one; with listed_ 2 and count 3, only row 3 is added.
        for (int i = listed_ + 1; i <= count; ++i) {
            const QByteArray uid = step([i] { return Client::QEL_GetDeviceUID(i); });
            // At this point the row holds only the UID; BuildDevices later replaces it with the
            // UID plus the description.
            list_->AddRow(i, Rdm::UidDisplay(Rdm::UidText(uid)), QStringLiteral(";"), Qt::black);
        }
        listed_ = count;
        // State 1 means discovery is still running, so the timer is left on for the next poll.
        if (state == 1) return;
        cycleTime_->stop();
        // Any other non-zero state is shown as a bare number, and no models are built;
        // modelsListed_ stays false, so double-clicks open nothing.
        if (state != 0) {
            Ui().messageBox(QStringLiteral("Discovery Error"),
                            QStringLiteral("\"") + QString::number(state) + QStringLiteral("\""),
                            MsgIcon::None, MsgButtons::Ok);
            reset_->setEnabled(true);
            return;
        }
        // State 0 means discovery is done: the models are built for all count devices.
        BuildDevices(count);
    });
}

// New models go into a local set and replace devices_ only after every device is read and no close
// was asked; if any read throws, the new models are deleted and the error goes back to CycleTick's
// handler, while the old set is kept.
void Device_Select::BuildDevices(int count) {
    // The window keeps its buttons off while the models are read: a second start or a
    // double-click on a half-built list must not slip in.
    building_ = true;
    reset_->setEnabled(false);
    // However the build ends, the person gets the buttons back.
    struct Done {
        Device_Select& view;
        ~Done() {
            view.building_ = false;
            view.progress_->clear();
            view.reset_->setEnabled(true);
            Ui().setBusyPointer(false);
        }
    } done{*this};

    // QPointer becomes null if a model is already destroyed, so deleting through it stays
    // harmless.
    std::vector<QPointer<RDM_Device>> built;
    const auto dropBuilt = [&built] {
        for (const QPointer<RDM_Device>& d : built)
            delete d.data();
    };
    try {
        // closeAsked_ is checked before each device, so a close asked during processEvents stops
        // the loop once the current device is finished.
        for (int i = 1; i <= count && !closeAsked_; ++i) {
            progress_->setText(QStringLiteral("Reading device %1 of %2").arg(i).arg(count));
            MarkRow(i, true);
            // Let the window show what is being read before the requests block it.
            QCoreApplication::processEvents();
            auto* device = new RDM_Device(this);
            // The model is recorded before Initialise, so a throw from Initialise still has it
            // deleted by dropBuilt.
            built.emplace_back(device);
            device->Initialise(i);
            MarkRow(i, false);
            const RDM_SubDev* root = device->SubDev(0);
            if (root && root->HasCall(kModelDescription)) {
                // A device that does not answer this last read (or answers it badly) keeps
                // its model and an empty description; the next device is read all the same.
                Rdm::Value description;
                try {
                    description = root->ItemPID(kModelDescription)->GetValue();
                } catch (const PluginError& e) {
                    // Only these three response errors are absorbed; any other error escapes to
                    // the outer catch and ends the build.
                    if (e.number() != ErrRDM_Response_Format &&
                        e.number() != ErrRDM_Response_Missing &&
                        e.number() != ErrRDM_Response_Mutex)
                        throw;
                }
                const QString uid = Rdm::UidDisplay(device->UIDText());
                // The row is replaced: column 1 gets the UID and column 2 the description, or
                // empty text when the value is not a string.
                list_->DelRow(i);
                list_->AddRow(i,
                              uid + QStringLiteral(";") +
                                  (description.type() == Rdm::ValueType::String
                                       ? Rdm::DeviceText(description.toBytes())
                                       : QString()),
                              QStringLiteral(";"), Qt::black);
            }
        }
    } catch (...) {
        dropBuilt();
        throw;
    }
    if (closeAsked_) {
        dropBuilt();
    } else {
        // The previous discovery's models are deleted before the new set takes their place.
        for (const QPointer<RDM_Device>& d : devices_)
            delete d.data();
        devices_ = std::move(built);
        modelsListed_ = true;
    }
    // Deferred with a zero-delay timer so that close runs after Done's destructor has cleared
    // building_; closeEvent would otherwise ignore it again.
    if (closeAsked_) QTimer::singleShot(0, this, &QWidget::close);
}

// Rows are matched on the key text in column 0; every column of a matching row is made bold or
// plain, and the row is scrolled into view while it is read.
void Device_Select::MarkRow(int key, bool reading) {
    const QString text = QString::number(key);
    for (int i = 0; i < devicesView_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = devicesView_->topLevelItem(i);
        if (row->text(0) != text) continue;
        for (int c = 0; c < row->columnCount(); ++c) {
            QFont font = row->font(c);
            font.setBold(reading);
            row->setFont(c, font);
        }
        if (reading) devicesView_->scrollToItem(row);
    }
}

// The key is the row's 1-based device number, the same index Device() takes.
void Device_Select::DeviceListDblClick(int32_t key) {
    // While a discovery runs the rows are not those of the models held: nothing opens.
    RDM_Device* device = building_ || !modelsListed_ ? nullptr : Device(key);
    if (device == nullptr) return;
    Handler h{kName + QStringLiteral(".DeviceListDblClick"),
              {On(ErrSYS_Comms, ErrAPI_DeviceMissig)
                   .show(QStringLiteral("Device Manger"))
                   .then([this](const PluginError& e) { BugOutLater(e.number()); }),
               On(ErrSYS_SubDev, ErrSYS_Device).absorb(),
               Otherwise().show().then([this](const PluginError&) { BugOutLater(0); })}};
    h.runInEvent([&] {
        // Records the row whose device is opened, then passes its model to Device_Manage as the
        // form's data.
        selected_ = key;
        Form()->OpenForm(QStringLiteral("Device_Manage"), true, device);
    });
}

void Device_Select::closeEvent(QCloseEvent* event) {
    // closeAsked_ makes BuildDevices stop after the current device and send the close again
    // itself.
    if (building_) {
        // Leaving in the middle of a model would pull the window from under it: it closes
        // as soon as the device being read is done.
        closeAsked_ = true;
        event->ignore();
        return;
    }
    StopAll();
    HCF_Dialog::closeEvent(event);
}

}  // namespace qel
