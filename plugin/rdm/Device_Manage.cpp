/*
 * Device-management dialog for an RDM_Device. Initialise reads the manufacturer, the model and
 * each sub-device's label, then LoadParams fills the parameter list for the sub-device in
 * selected_, which starts at the root (index 0). Left-clicking a sub-device changes selected_;
 * right-clicking edits its label. Double-clicking a parameter goes to Act, which does one of three
 * things by PID: tells a value in a message box, opens another view through the controller with
 * the device, the sub-device or the call as data, or toggles identify. Device-level failures are
 * handed to the opener through BugOut or BugOutLater, and most clicks end by refreshing the
 * Message Queue button.
 */
#include "rdm/Device_Manage.h"

#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/UiServices.h"
#include "forms/HCF_Form.h"
#include "forms/HCF_List.h"
#include "rdm/HexData.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Detail.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCodec.h"
#include "rdm/RdmValue.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qel {

using namespace ErrTrap;

namespace {

constexpr int32_t kCommsStatus = 0x0015;
constexpr int32_t kSupportedParameters = 0x0050;
constexpr int32_t kProductDetails = 0x0070;
constexpr int32_t kModelDescription = 0x0080;
constexpr int32_t kDeviceLabel = 0x0082;
constexpr int32_t kSoftwareVersionLabel = 0x00C0;
constexpr int32_t kIdentify = 0x1000;
// This is the longest label written back: EditLabel cuts typed text to this many characters before
// sending it.
constexpr int32_t kLabelLength = 32;

// Keeps the low 16 bits as four upper-case hex digits: 0x50 gives "0050".
QString Hex4(int32_t value) {
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// What a value shows as text.
QString Shown(const Rdm::Value& value) {
    // Strings go through DeviceText and dates are written day first. Void and unnamed values give
    // empty text, so a missing reply shows as nothing. Every other type shows as its integer.
    switch (value.type()) {
        case Rdm::ValueType::String:
            return Rdm::DeviceText(value.toBytes());
        case Rdm::ValueType::Boolean:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case Rdm::ValueType::Date:
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        case Rdm::ValueType::Void:
        case Rdm::ValueType::Unnamed:
            return QString();
        default:
            return QString::number(value.toInt());
    }
}

// The object name lets the label be found by name, as the controller does for views.
QLabel* Text(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

QTreeWidget* List(const QString& name) {
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    return list;
}

}  // namespace

Device_Manage::Device_Manage(QWidget* parent)
    : HCF_Dialog(parent, ViewData::Of(QStringLiteral("RDM_Device"))) {
    setWindowTitle(QStringLiteral("Remote Device Management"));

    messages_ = new QPushButton(QStringLiteral("   Message        Queue"));
    messages_->setObjectName(QStringLiteral("Button_Messages"));
    messages_->setToolTip(QStringLiteral("Read messages from queue"));
    // UpdateMessages enables the button later from the client's waiting flag.
    messages_->setEnabled(false);
    showRequired_ = new QCheckBox(QStringLiteral("Show"));
    showRequired_->setObjectName(QStringLiteral("Check_ShowRequired"));
    identifyOff_ = new QPushButton(QStringLiteral("Identify Off"));
    identifyOff_->setObjectName(QStringLiteral("Button_Identify0"));
    identifyOff_->setToolTip(QStringLiteral("Turn Off Identify"));
    identifyOn_ = new QPushButton(QStringLiteral("Identify"));
    identifyOn_->setObjectName(QStringLiteral("Button_Identify1"));
    identifyOn_->setToolTip(QStringLiteral("Identify selected device"));
    dmx_ = new QPushButton(QStringLiteral("DMX Settings"));
    dmx_->setObjectName(QStringLiteral("ButtonDMX"));
    dmx_->setToolTip(QStringLiteral("DMX settings for device"));
    auto* exit = new QPushButton(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("ButtonExit"));
    exit->setToolTip(QStringLiteral("Close device view"));
    for (QPushButton* b : {messages_, identifyOff_, identifyOn_, dmx_, exit})
        b->setAutoDefault(false);
    // The view starts with Identify shown and Identify Off hidden. IdentifyOn reads this pairing
    // back as the view's only record of the identify state.
    ShowIdentify(false);

    paramsView_ = List(QStringLiteral("ListParams"));
    paramsView_->setToolTip(QStringLiteral("Click on Item to Manage"));
    params_ = new HCF_List(this);
    params_->Initialise(paramsView_, 15);
    params_->AddCol(QStringLiteral("Item"), 0);
    params_->AddCol(QStringLiteral("PID"), 800);
    params_->AddCol(QStringLiteral("Parameter"), 3200);
    // The Item column is hidden. Rows are identified by the key given to AddRow, and the click
    // handlers receive that key.
    paramsView_->setColumnHidden(0, true);
    subDevsView_ = List(QStringLiteral("ListSubDev"));
    subDevs_ = new HCF_List(this);
    subDevs_->Initialise(subDevsView_, 15);
    subDevs_->AddCol(QStringLiteral("Item"), 0);
    subDevs_->AddCol(QStringLiteral("Device"), 1200);
    subDevs_->AddCol(QStringLiteral("Label"), 2700);
    subDevsView_->setColumnHidden(0, true);

    firmware_ = Text(QStringLiteral("Label_FirmwareVer"), QString());
    firmware_->setFont(QFont(QStringLiteral("Courier New")));
    maker_ = Text(QStringLiteral("LabelMaker"), QStringLiteral("Manufacturer"));
    QFont bold = maker_->font();
    bold.setBold(true);
    maker_->setFont(bold);
    model_ = Text(QStringLiteral("LabelModel"), QString());

    connect(showRequired_, &QCheckBox::clicked, this, &Device_Manage::ShowRequiredClick);
    connect(identifyOff_, &QPushButton::clicked, this, [this] { Identify(0); });
    connect(identifyOn_, &QPushButton::clicked, this, [this] { Identify(1); });
    connect(dmx_, &QPushButton::clicked, this, &Device_Manage::DMXClick);
    connect(exit, &QPushButton::clicked, this, &Device_Manage::ExitClick);
    // Parameters react to a double click; sub-devices react to left clicks (select) and right
    // clicks (edit label).
    connect(params_, &HCF_List::DblClick, this, &Device_Manage::ParamsDblClick);
    connect(subDevs_, &HCF_List::ClickL, this, &Device_Manage::SubDevClickL);
    connect(subDevs_, &HCF_List::ClickR, this, &Device_Manage::SubDevClickR);

    auto* key = new QGridLayout;
    const struct {
        const char* text;
        QColor colour;
    } keys[] = {{"Key:", Qt::black},
                {"Required Parameter", QColor(0, 0, 255)},
                {"Supported Parameter", QColor(0, 255, 0)},
                {"Manufacturer Parameter", QColor(255, 0, 0)},
                {"ESTA Reserved Parameter", Qt::black}};
    for (int i = 0; i < 5; ++i) {
        QLabel* label =
            Text(QStringLiteral("Label_Key%1").arg(i), QString::fromLatin1(keys[i].text));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, keys[i].colour);
        label->setPalette(palette);
        // Entry 0 sits alone at row 0. Entries 1 and 2 fill row 1, and entries 3 and 4 fill row 2,
        // in columns 0 and 1: i=4 gives row 2, column 1. The colours match those RowColour gives
        // the list rows.
        key->addWidget(label, i == 0 ? 0 : (i - 1) / 2 + 1, i == 0 ? 0 : (i - 1) % 2);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(maker_);
    left->addWidget(model_);
    auto* version = new QHBoxLayout;
    version->addWidget(
        Text(QStringLiteral("LabelSoftwareID"), QStringLiteral("Software Version:")));
    version->addWidget(firmware_, 1);
    left->addLayout(version);
    left->addWidget(Text(QStringLiteral("LabelDevices"), QStringLiteral("Root and Sub Devices")));
    left->addWidget(subDevsView_);
    left->addLayout(key);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    auto* heading = new QHBoxLayout;
    heading->addWidget(
        Text(QStringLiteral("LabelParameters"), QStringLiteral("Supported Parameters")), 1);
    heading->addWidget(showRequired_);
    right->addLayout(heading);
    right->addWidget(paramsView_);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {messages_, identifyOn_, identifyOff_, dmx_}) {
        b->setMinimumHeight(48);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    layout->addLayout(buttons);
    // A fixed size makes the dialog follow its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Manufacturer-specific is tested first, so such a call at 0x8000 is red even though it passes the
// next test. Calls from 0x7FE0 up get black; the rest get blue if required and green if not.
QColor Device_Manage::RowColour(const RDM_Call& call) {
    if (call.ManSpec()) return QColor(255, 0, 0);
    if (call.PID() >= 0x7FE0) return QColor(0, 0, 0);
    return call.Required() ? QColor(0, 0, 255) : QColor(0, 255, 0);
}

// Index 0 gives "Root Device", and index 7 gives "Sub Dev 007". A label adds a second column after
// ";", as in "Sub Dev 007;Wash".
QString Device_Manage::SubDevText(int index, const QString* label) {
    const QString name = index == 0
                             ? QStringLiteral("Root Device")
                             : QStringLiteral("Sub Dev %1").arg(index, 3, 10, QLatin1Char('0'));
    return label ? name + QStringLiteral(";") + *label : name;
}

// Throws kErrObjectNotSet rather than returning null, so callers inside handlers get a reported
// error.
RDM_SubDev* Device_Manage::Selected() const {
    if (!device_) throw RunTimeError(kErrObjectNotSet);
    RDM_SubDev* sd = device_->SubDev(selected_);
    if (!sd) throw RunTimeError(kErrObjectNotSet);
    return sd;
}

bool Device_Manage::IdentifyOn() const {
    // isHidden reflects setHidden even before the dialog is shown, where isVisible would still be
    // false.
    return !identifyOff_->isHidden();
}

void Device_Manage::ShowIdentify(bool on) {
    identifyOff_->setHidden(!on);
    identifyOn_->setHidden(on);
}

void Device_Manage::UpdateMessages() {
    messages_->setEnabled(Client::QEL_MessagesWaiting());
}

void Device_Manage::Tell(const QString& title, const QString& text) {
    Ui().messageBox(title, text, MsgIcon::Information, MsgButtons::Ok);
}

QString Device_Manage::SubDevRow(RDM_SubDev& sd) {
    // The label is read from the unit each time; a sub-device without a label call shows its name
    // only.
    if (!sd.HasCall(kDeviceLabel)) return SubDevText(sd.Index(), nullptr);
    const QString label = Shown(sd.ItemPID(kDeviceLabel)->GetValue());
    return SubDevText(sd.Index(), &label);
}

void Device_Manage::Initialise() {
    device_ = Data<RDM_Device>();
    if (!device_) return;
    const QString location = kName + QStringLiteral(".Initialise");
    // Each read is asked under the name of the parameter being read.
    const auto read = [&](const QString& what, const std::function<void()>& f) {
        Handler h{location,
                  {On(ErrAPI_Connection).ask(QStringLiteral("Device Manager")).raise(ErrSYS_Comms),
                   On(ErrRDM_Response_ChkSum, ErrRDM_Response_Missing)
                       .ask(QStringLiteral("Device Manager - ") + what)
                       .raise(ErrSYS_Device),
                   On(ErrAPI_DeviceMissig, ErrSYS_Comms).passOn()}};
        h.run([&] { h.step(f); });
    };
    setWindowTitle(QStringLiteral("   Device:  ") + device_->UID());
    read(QStringLiteral("MANUFACTURER_LABEL"),
         [&] { maker_->setText(device_->DEVICE_MANUFACTURER()); });
    RDM_SubDev* root = device_->SubDev(0);
    if (root && root->HasCall(kModelDescription)) {
        RDM_Call* call = root->ItemPID(kModelDescription);
        read(call->Description(), [&] { model_->setText(Shown(call->GetValue())); });
    }
    // The loop runs from 0 to the count inclusive, so a count of 3 tries indices 0 to 3. Missing
    // sub-devices are skipped.
    for (int i = 0; i <= device_->SUB_DEVICE_COUNT(); ++i) {
        RDM_SubDev* sd = device_->SubDev(i);
        if (!sd) continue;
        read(QStringLiteral("DEVICE_LABEL"),
             [&] { subDevs_->AddRow(i, SubDevRow(*sd), QStringLiteral(";"), Qt::black); });
    }
    // The root is selected before LoadParams, because LoadParams reads Selected().
    selected_ = 0;
    LoadParams();
    UpdateDMXButton();
    UpdateMessages();
}

void Device_Manage::LoadParams() {
    // A bad checksum or missing reply while loading asks the person, then closes the view later
    // with ErrSYS_Device.
    Handler h{kName + QStringLiteral(".LoadParams"),
              {On(ErrRDM_Response_ChkSum, ErrRDM_Response_Missing)
                   .ask(QStringLiteral("Loading PID List"))
                   .then([this](const PluginError&) { BugOutLater(ErrSYS_Device); })}};
    h.run([&] {
        RDM_SubDev* sd = Selected();
        h.step([&] { sd->Refresh(); });
        // The old rows and firmware text are cleared, so nothing from the previously selected
        // sub-device stays.
        params_->DelAll();
        firmware_->clear();
        if (sd->HasCall(kSoftwareVersionLabel))
            firmware_->setText(
                h.step([&] { return Shown(sd->ItemPID(kSoftwareVersionLabel)->GetValue()); }));
        // Keys 1 to CallCount match ItemSeq, which ParamsDblClick calls with the same key.
        // Required calls are left out unless Show is ticked.
        for (int k = 1; k <= sd->CallCount(); ++k) {
            const RDM_Call* c = sd->ItemSeq(k);
            if (c->Required() && !showRequired_->isChecked()) continue;
            params_->AddRow(
                k, QStringLiteral("$") + Hex4(c->PID()) + QStringLiteral(";") + c->Description(),
                QStringLiteral(";"), RowColour(*c));
        }
    });
}

void Device_Manage::UpdateDMXButton() {
    const RDM_SubDev* root = device_ ? device_->SubDev(0) : nullptr;
    // A missing device or root counts as address 0. Address 0 disables the button; address 1 shows
    // "DMX Setup" with "Address: 1" on a second line.
    const int address = root ? root->DMX512_START_ADDRESS() : 0;
    if (address != 0) {
        dmx_->setText(QStringLiteral("DMX Setup \nAddress: ") + QString::number(address));
        dmx_->setEnabled(true);
    } else {
        dmx_->setText(QStringLiteral("DMX Setup"));
        dmx_->setEnabled(false);
    }
}

void Device_Manage::ShowRequiredClick() {
    Handler h{kName + QStringLiteral(".Check_ShowRequired_Click"),
              {Otherwise().show().then([this](const PluginError& e) { BugOutLater(e.number()); })}};
    h.runInEvent([&] { LoadParams(); });
    UpdateMessages();
}

void Device_Manage::EditLabel(RDM_SubDev& sd) {
    // A lost connection or reply becomes ErrSYS_Comms after asking, and a missing label reply
    // becomes ErrSYS_Device.
    Handler h{kName + QStringLiteral(".EditLabel"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing)
                   .ask(QStringLiteral("Device Label Edit"))
                   .raise(ErrSYS_Comms),
               On(ErrRDM_Response_Missing).ask(QStringLiteral("Device Label")).raise(ErrSYS_Device),
               On(ErrSYS_Comms).passOn()}};
    h.run([&] {
        RDM_Call* call = sd.ItemPID(kDeviceLabel);
        if (!call) return;
        const QString current = h.step([&] { return Shown(call->GetValue()); });
        const std::optional<QString> typed =
            Ui().inputBox(call->Description(), QStringLiteral("Edit the device label"), current);
        // Cancelling or leaving the text unchanged writes nothing.
        if (!typed || *typed == current) return;
        // The text is cut to kLabelLength characters and sent as Latin-1 bytes.
        h.step([&] { call->SetValue(Rdm::Value::String(typed->left(kLabelLength).toLatin1())); });
        const QString row = h.step([&] { return SubDevRow(sd); });
        subDevs_->DelRow(sd.Index());
        // The row is rebuilt under the same key from a fresh read, so the list shows what the unit
        // stored.
        subDevs_->AddRow(sd.Index(), row, QStringLiteral(";"), Qt::black);
    });
}

void Device_Manage::Identify(int index) {
    const auto close = [this](int32_t code) {
        return [this, code](const PluginError&) { BugOutLater(code); };
    };
    const QString title = QStringLiteral("Remote Device Identification");
    Handler h{kName + QStringLiteral(".ButtonIdentify_Click"),
              {On(ErrRDM_Response_Missing).ask(title).then(close(ErrSYS_Device)),
               On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(title).then(close(ErrSYS_Comms)),
               On(ErrAPI_DeviceMissig).then(close(ErrAPI_DeviceMissig)),
               Otherwise().show().then(close(0))}};
    h.runInEvent([&] {
        // Index 0 turns identify off and 1 turns it on. Index 2 toggles: pressed while Identify
        // Off is shown, it turns identify off.
        const bool on = index == 1 || (index == 2 && !IdentifyOn());
        RDM_SubDev* sd = Selected();
        RDM_Call* call = sd->ItemPID(kIdentify);
        if (!call) throw RunTimeError(kErrObjectNotSet);
        h.step([&] { call->SetValue(Rdm::Value::Boolean(on)); });
        // The buttons swap only after SetValue succeeds, and focus moves to the button now shown.
        ShowIdentify(on);
        (on ? identifyOff_ : identifyOn_)->setFocus();
    });
    UpdateMessages();
}

void Device_Manage::OpenDMX() {
    Form()->OpenForm(QStringLiteral("Device_DMX"), true, Selected());
    // The button is read again after the DMX view returns, because that view works on the start
    // address the button shows.
    UpdateDMXButton();
}

void Device_Manage::DMXClick() {
    // Comms and lost-device errors close the view later with their own number. A device error is
    // shown first and then closes the view.
    Handler h{kName + QStringLiteral(".ButtonDMX_Click"),
              {On(ErrSYS_Comms, ErrAPI_DeviceMissig).then([this](const PluginError& e) {
                   BugOutLater(e.number());
               }),
               On(ErrSYS_Device)
                   .show(QStringLiteral("Device DMX Settings"))
                   .then([this](const PluginError&) { BugOutLater(ErrSYS_Device); }),
               Otherwise().show().then([this](const PluginError& e) { BugOutLater(e.number()); })}};
    h.runInEvent([&] { OpenDMX(); });
    UpdateMessages();
}

// Before closing, identify is turned off on the selected sub-device if the unit reports it on. A
// missing reply is asked about and then goes straight to BugOut.
void Device_Manage::ExitClick() {
    Handler h{kName + QStringLiteral(".ButtonExit_Click"),
              {On(ErrRDM_Response_Missing)
                   .ask(QStringLiteral("Remote Device 'Identify' Status"))
                   .then([this](const PluginError&) { BugOut(ErrSYS_Device); }),
               Otherwise().show().then([this](const PluginError& e) { BugOut(e); })}};
    h.runInEvent([&] {
        RDM_SubDev* sd = Selected();
        if (RDM_Call* call = sd->ItemPID(kIdentify)) {
            const Rdm::Value on = h.step([&] { return call->GetValue(); });
            if (on.type() == Rdm::ValueType::Boolean && on.toBool())
                h.step([&] { call->SetValue(Rdm::Value::Boolean(false)); });
        }
        // This is reached only when the identify check succeeded; failures go to BugOut instead.
        close();
    });
}

void Device_Manage::SubDevClickL(int32_t key) {
    Handler h{kName + QStringLiteral(".SubDevList_ClickL"),
              {Otherwise().show().then([this](const PluginError&) { BugOutLater(0); })}};
    h.runInEvent([&] {
        // Clicking the row that is already selected does nothing.
        if (key == selected_) return;
        const int previous = selected_;
        selected_ = key;
        // Sub-devices of one device list the same parameters: only the root differs.
        if (key == 0 || previous == 0) LoadParams();
        // Identify on the previously selected sub-device is switched off, because the buttons now
        // refer to the new one.
        if (IdentifyOn()) {
            RDM_SubDev* p = device_ ? device_->SubDev(previous) : nullptr;
            if (p && p->HasCall(kIdentify))
                p->ItemPID(kIdentify)->SetValue(Rdm::Value::Boolean(false));
            ShowIdentify(false);
        }
    });
    UpdateMessages();
}

void Device_Manage::SubDevClickR(int32_t key) {
    Handler h{kName + QStringLiteral(".SubDevList_ClickR"),
              {Otherwise().show().then([this](const PluginError&) { BugOutLater(0); })}};
    h.runInEvent([&] {
        // This edits the clicked row's label; selected_ stays as it was.
        RDM_SubDev* sd = device_ ? device_->SubDev(key) : nullptr;
        if (sd) EditLabel(*sd);
    });
    UpdateMessages();
}

void Device_Manage::ParamsDblClick(int32_t key) {
    const auto close = [this](int32_t code) {
        return [this, code](const PluginError&) { BugOutLater(code); };
    };
    const QString title = QStringLiteral("Parameter Selection");
    Handler h{
        kName + QStringLiteral(".ParamsList_DblClik"),
        {On(ErrRDM_Response_Missing).ask(title).then(close(ErrSYS_Device)),
         On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(title).then(close(ErrSYS_Comms)),
         On(ErrAPI_DeviceMissig, ErrSYS_Comms, ErrSYS_Device).then([this](const PluginError& e) {
             BugOutLater(e.number());
         }),
         On(ErrSYS_SubDev).show(title).absorb(),
         Otherwise().show().then([this](const PluginError& e) { BugOutLater(e.number()); })}};
    h.runInEvent([&] {
        // The key is the sequence number LoadParams gave the row; an unknown key does nothing.
        RDM_Call* call = Selected()->ItemSeq(key);
        if (!call) return;
        h.step([&] { Act(*call); });
    });
    UpdateMessages();
}

void Device_Manage::Act(RDM_Call& c) {
    RDM_SubDev* sd = Selected();
    const QString& title = c.Description();
    // The data given to the opened view is the device, the sub-device or the call, depending on
    // the case.
    const auto open = [&](const char* view, QObject* data) {
        Form()->OpenForm(QString::fromLatin1(view), true, data);
    };
    switch (c.PID()) {
        case 0x0001:
            Tell(title, QStringLiteral("PID Used by QEL in Device discovery"));
            return;
        case 0x0002:
        case 0x0003:
            Tell(title, QStringLiteral("PID in control of register in QEL"));
            return;
        case kCommsStatus: {
            const Rdm::Value value = c.GetValue();
            // A void reply has already been reported, so nothing more is shown.
            if (value.isVoid()) return;  // already told
            const QByteArray r = value.toBytes();
            // The reply holds three 16-bit counters at offsets 0, 2 and 4.
            const int shortMessages = Rdm::Word(r, 0);
            const int mismatches = Rdm::Word(r, 2);
            const int checksums = Rdm::Word(r, 4);
            QString text = QStringLiteral("     Short Messages: ") +
                           QString::number(shortMessages) +
                           QStringLiteral("\nLength Mismatches: ") + QString::number(mismatches) +
                           QStringLiteral("\n      Checksum Fails: ") + QString::number(checksums) +
                           QStringLiteral("      ");
            // A SetValue with no data resets the counters. It is sent only when one is non-zero,
            // such as counters 0, 3, 0.
            if (shortMessages != 0 || mismatches != 0 || checksums != 0) {
                c.SetValue();
                text += QStringLiteral("\n\nCounters are Reset");
            }
            Tell(QStringLiteral("COMMS_STATUS"), text);
            return;
        }
        case 0x0020: {
            const QByteArray r = device_->Queue(2);
            const QString queued = QStringLiteral("QUEUED_MESSAGE");
            // Under 2 bytes is a missing reply, and exactly 2 means an empty queue. A first word
            // of 0x0030 opens the status view; anything else is shown as hex.
            if (r.size() < 2) {
                Ui().messageBox(queued, QStringLiteral("Missing Expected response"),
                                MsgIcon::Exclamation, MsgButtons::Ok);
            } else if (r.size() == 2) {
                Tell(queued, QStringLiteral("No Messages in Queue"));
            } else if (Rdm::Word(r, 0) == 0x0030) {
                open("Device_Status", device_);
            } else {
                Tell(queued, Rdm::HexDump(r));
            }
            return;
        }
        case 0x0030:
        case 0x0031:
            open("Device_Status", device_);
            return;
        case kSupportedParameters: {
            const Rdm::Value value = c.GetValue();
            if (value.isVoid()) return;
            const QByteArray r = value.toBytes();
            QString text;
            // The reply is read as 16-bit words, one "$XXXX" line each.
            for (const int pid : Rdm::Words(r))
                text += QStringLiteral("$") + Hex4(pid) + QStringLiteral("\n");
            Tell(QStringLiteral("SUPPORTED_PARAMETERS"), text);
            return;
        }
        case 0x0051:
            Tell(title, QStringLiteral("Select a Manufacturer Parameter to view"));
            return;
        case 0x0060: {
            // The sub-device is refreshed first, so the fields below are read fresh.
            sd->Refresh();
            const QStringList lines{
                QStringLiteral("          Protocol Version: ") + sd->RDM_PROTOCOL_VERSION(),
                QStringLiteral("          Device Model ID: ") + sd->DEVICE_MODEL_ID(),
                QStringLiteral("       Product Category: ") + sd->PRODUCT_CATEGORY(),
                QStringLiteral("    Software Version ID: ") + sd->SOFTWARE_VERSION_ID(),
                QStringLiteral("      DMX512 Footprint: ") +
                    QString::number(sd->DMX512_FOOTPRINT()),
                QStringLiteral("    DMX512 Personality: ") +
                    QString::number(sd->DMX512_PERSONALITY_USED()),
                QStringLiteral("DMX512 Start Address: ") +
                    QString::number(sd->DMX512_START_ADDRESS()),
                QStringLiteral("       Sub-Device Count: ") +
                    QString::number(sd->SUB_DEVICE_COUNT()),
                QStringLiteral("              Sensor Count: ") +
                    QString::number(sd->SENSOR_COUNT())};
            Tell(QStringLiteral("DEVICE_INFO"), lines.join(QLatin1Char('\n')));
            return;
        }
        case kProductDetails: {
            const Rdm::Value value = c.GetValue();
            if (value.isVoid()) return;
            const QByteArray r = value.toBytes();
            QString text;
            // Each word becomes an RDM_Detail, shown by its type number and name.
            for (const int id : Rdm::Words(r)) {
                RDM_Detail detail;
                detail.Initialise(id);
                text += QStringLiteral("$") + Hex4(detail.TypeRef()) + QStringLiteral(" - ") +
                        detail.TypeName() + QStringLiteral("\n");
            }
            // A device may list no detail at all: say so rather than show an empty box.
            if (text.isEmpty()) text = QStringLiteral("No product details listed");
            Tell(QStringLiteral("PRODUCT_DETAILID_LIST"), text);
            return;
        }
        case kModelDescription:
        case 0x0081:
        case kSoftwareVersionLabel: {
            const Rdm::Value value = c.GetValue();
            if (!value.isVoid()) Tell(title, Shown(value));
            return;
        }
        case kDeviceLabel:
            // This is the same edit a right click on the sub-device starts.
            EditLabel(*sd);
            return;
        case 0x00E0:
        case 0x00E1:
        case 0x00F0:
        case 0x0120:
        case 0x0121:
        case 0x0122:
            // OpenDMX also refreshes the DMX button after the view returns.
            OpenDMX();
            return;
        case 0x0200:
        case 0x0201:
        case 0x0202:
            open("Device_Sensor", sd);
            return;
        case 0x0400: {
            const Rdm::Value value = c.GetValue();
            if (!value.isVoid()) Tell(title, Shown(value) + QStringLiteral(" Recorded Hours"));
            return;
        }
        case 0x0401:
        case 0x0402:
        case 0x0403:
        case 0x0404:
            open("Device_Lamp", sd);
            return;
        case 0x0405: {
            const Rdm::Value value = c.GetValue();
            if (!value.isVoid())
                Tell(title, QStringLiteral("Powered ") + Shown(value) + QStringLiteral(" times"));
            return;
        }
        case 0x0500:
        case 0x0501:
            open("Device_Display", sd);
            return;
        case 0x0600:
        case 0x0601:
        case 0x0602:
            open("Device_PanTilt", sd);
            return;
        case 0x0603:
            open("Device_Clock", sd);
            return;
        case kIdentify:
            // 2 toggles identify from the state the buttons show.
            Identify(2);
            return;
        case 0x1001:
            open("Device_Reset", sd);
            return;
        default:
            // Manufacturer-specific calls open Device_Config with the call itself as data, which
            // matches that view's ViewData::Of("RDM_Call").
            if (c.ManSpec()) {
                open("Device_Config", &c);
            } else {
                Tell(title,
                     QStringLiteral("PID $") + Hex4(c.PID()) + QStringLiteral(" not handled"));
            }
            return;
    }
}

}  // namespace qel
