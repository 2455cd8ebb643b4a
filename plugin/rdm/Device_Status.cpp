/*
 * Shows the status messages of one remote device, one at a time. Initialise takes the RDM_Device
 * passed as view data, shows its model description as a heading, and calls GetMessages with status
 * type 1. GetMessages reads the root sub-device's status-messages parameter, splits the reply into
 * records, appends one RDM_Status per record to messages_, and shows message 1, or the empty state
 * when there is none. The paging buttons go through Show to ShowMessage, which fills the labels
 * for message current_ and turns each button on or off by position. Refresh asks again with status
 * type 2.
 */
#include "rdm/Device_Status.h"

#include "core/ErrHandler.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_Status.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCodec.h"
#include "rdm/RdmValue.h"
#include "rdm/StatusText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

using namespace ErrTrap;

namespace {

// Parameter IDs read from the device: status messages, model description and device label.
constexpr int32_t kStatusMessages = 0x0030;
constexpr int32_t kModelDescription = 0x0080;
constexpr int32_t kDeviceLabel = 0x0082;

QLabel* Named(const QString& name, const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// setAutoDefault(false) keeps a focused button from being pressed by Enter in the dialog.
QPushButton* Button(const QString& name, const QString& text, const QString& tip) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

// A value that is not a string gives empty text, so a label is blanked rather than showing raw
// data.
QString Text(const Rdm::Value& value) {
    return value.type() == Rdm::ValueType::String ? Rdm::DeviceText(value.toBytes()) : QString();
}

}  // namespace

Device_Status::Device_Status(QWidget* parent)
    : HCF_Dialog(parent, ViewData::Of(QStringLiteral("RDM_Device"))) {
    setWindowTitle(QStringLiteral("Device Status"));
    home_ = Button(QStringLiteral("Button_Home"), QStringLiteral("|<"),
                   QStringLiteral("First Message"));
    back_ = Button(QStringLiteral("Button_Back"), QStringLiteral("<"),
                   QStringLiteral("Previous Message"));
    next_ =
        Button(QStringLiteral("Button_Next"), QStringLiteral(">"), QStringLiteral("Next Message"));
    last_ =
        Button(QStringLiteral("Button_Last"), QStringLiteral(">|"), QStringLiteral("Last Message"));
    refresh_ = Button(QStringLiteral("Button_Refresh"), QStringLiteral("Refresh"),
                      QStringLiteral("Get new messages"));
    auto* exit =
        Button(QStringLiteral("Button_Exit"), QStringLiteral("Exit"), QStringLiteral("Close View"));
    // These buttons start disabled. ShowMessage sets the paging buttons, and Initialise turns
    // Refresh on once the first read succeeds.
    for (QPushButton* b : {home_, back_, next_, last_, refresh_})
        b->setEnabled(false);

    status_ = Named(QStringLiteral("Label_Status"));
    description_ = Named(QStringLiteral("Label_Description"));
    description_->setMinimumWidth(360);
    description_->setFrameShape(QFrame::Panel);
    description_->setFrameShadow(QFrame::Sunken);
    for (int i = 0; i < 3; ++i) {
        values_[static_cast<size_t>(i)] = Named(QStringLiteral("Label_ValueData%1").arg(i));
        // A fixed-pitch font keeps the message ID and the two values aligned across the three
        // rows.
        values_[static_cast<size_t>(i)]->setFont(QFont(QStringLiteral("Courier New")));
    }
    subDevId_ = Named(QStringLiteral("Label_SubDevID"));
    subDevLabel_ = Named(QStringLiteral("Label_SubDevLabel"));
    messageNo_ = Named(QStringLiteral("Label_MessageNo"));
    // Laid out while it still reads "No Messages": room for the longest count it shows.
    messageNo_->setMinimumWidth(
        messageNo_->fontMetrics().horizontalAdvance(QStringLiteral("Message 8888 of 8888")));
    messageNo_->setAlignment(Qt::AlignCenter);
    model_ = Named(QStringLiteral("LabelModel"));
    QFont bold = model_->font();
    bold.setBold(true);
    model_->setFont(bold);

    connect(home_, &QPushButton::clicked, this, [this] { Show(1); });
    // current_ is 1-based: Back from message 2 shows 1, and ShowMessage keeps Back off at 1 so it
    // never asks for 0.
    connect(back_, &QPushButton::clicked, this, [this] { Show(current_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { Show(current_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { Show(MessageCount()); });
    connect(refresh_, &QPushButton::clicked, this, &Device_Status::RefreshClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout;
    grid->addWidget(Named(QStringLiteral("Label_Label0"), QStringLiteral("Status:")), 0, 0);
    grid->addWidget(status_, 0, 1, 1, 3);
    grid->addWidget(Named(QStringLiteral("Label_Label1"), QStringLiteral("Label:")), 1, 0);
    auto* who = new QVBoxLayout;
    who->addWidget(subDevId_);
    who->addWidget(subDevLabel_);
    grid->addLayout(who, 1, 1, 1, 3);
    grid->addWidget(Named(QStringLiteral("Label_Label2"), QStringLiteral("Advice:")), 2, 0);
    grid->addWidget(description_, 2, 1, 1, 3);
    grid->addWidget(Named(QStringLiteral("Label_Message"), QStringLiteral("Msg ID:")), 3, 0);
    grid->addWidget(values_[0], 3, 1);
    grid->addWidget(Named(QStringLiteral("Label_Value1"), QStringLiteral("Value 1:")), 4, 0);
    grid->addWidget(values_[1], 4, 1);
    grid->addWidget(Named(QStringLiteral("Label_Value2"), QStringLiteral("Value 2:")), 5, 0);
    grid->addWidget(values_[2], 5, 1);
    auto* paging = new QHBoxLayout;
    for (QPushButton* b : {home_, back_})
        paging->addWidget(b);
    paging->addWidget(messageNo_, 1, Qt::AlignCenter);
    for (QPushButton* b : {next_, last_})
        paging->addWidget(b);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(refresh_);
    bottom->addStretch(1);
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(model_);
    layout->addLayout(grid);
    layout->addLayout(paging);
    layout->addLayout(bottom);
}

void Device_Status::Initialise() {
    device_ = Data<RDM_Device>();
    // Without a device, the view stays as built, with every button except Exit off.
    if (!device_) return;
    const QString title = QStringLiteral("Device Status Messages");
    Handler h{
        kName + QStringLiteral(".Initialsie"),
        {On(NR_DATA_OUT_OF_RANGE).show(QStringLiteral("Unexpected response")).raise(ErrSYS_SubDev),
         On(ErrRDM_Response_Missing).ask(title).raise(ErrSYS_Device),
         On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(title).raise(ErrSYS_Comms)}};
    h.run([&] {
        RDM_SubDev* root = device_->SubDev(0);
        if (root && root->HasCall(kModelDescription))
            model_->setText(
                Text(h.step([&] { return root->ItemPID(kModelDescription)->GetValue(); })));
        // Status type 1 is used when the view opens; RefreshClick asks with type 2.
        h.step([&] { GetMessages(1); });
        refresh_->setEnabled(true);
    });
}

void Device_Status::GetMessages(int statusType) {
    Handler h{kName + QStringLiteral(".GetMessages"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing)
                   .ask(QStringLiteral("Remote Device Status"))
                   .raise(ErrSYS_Comms),
               On(NR_DATA_OUT_OF_RANGE).passOn()}};
    h.run([&] {
        RDM_SubDev* root = device_ ? device_->SubDev(0) : nullptr;
        RDM_Call* call = root ? root->ItemPID(kStatusMessages) : nullptr;
        // A missing root sub-device, or a root without the status-messages parameter, is raised as
        // an error before any request is sent.
        if (!call) throw RunTimeError(kErrObjectNotSet);
        const Rdm::Value value =
            h.step([&] { return call->GetValue(Rdm::Value::Byte(statusType)); });
        // A reply that is not a string is treated as empty: no records are made, and the view
        // shows "- Nothing to Report -".
        const QByteArray r =
            value.type() == Rdm::ValueType::String ? value.toBytes() : QByteArray();
        for (const QByteArray& record : SplitStatusRecords(r, QStringLiteral("Status Messages"))) {
            // Each message is parented to this window and appended to messages_, so a Refresh adds
            // its records after those already held.
            auto* message = new RDM_Status(this);
            message->Initialise(record, root);
            messages_.push_back(message);
        }
        // After each read the view goes back to message 1, or to the empty state 0 when messages_
        // is empty.
        ShowMessage(messages_.empty() ? 0 : 1);
    });
}

void Device_Status::ShowMessage(int n) {
    Handler h{kName + QStringLiteral(".ShowMessage")};
    h.run([&] {
        const int count = MessageCount();
        // n must lie between 0 and count, where 0 means the empty display; with 3 messages, n = 4
        // raises a local error and leaves the labels unchanged.
        if (n > count || n < 0)
            LocalError(QStringLiteral("Message #") + QString::number(n) +
                       QStringLiteral(" is out of range 0 .. ") + QString::number(count));
        current_ = n;
        if (n >= 1) {
            const RDM_Status& m = *messages_[static_cast<size_t>(n - 1)];
            status_->setText(m.StatusTxt());
            const int type = m.StatusNum();
            // Status numbers 3 and 4 colour the status text yellow and red; every other number is
            // black.
            const QColor colour = type == 3   ? QColor(255, 255, 0)
                                  : type == 4 ? QColor(255, 0, 0)
                                              : QColor(0, 0, 0);
            QPalette palette = status_->palette();
            palette.setColor(QPalette::WindowText, colour);
            status_->setPalette(palette);
            description_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            description_->setText(QStringLiteral("  ") + m.Message());
            values_[0]->setText(m.MsgID());
            values_[1]->setText(m.Value1());
            values_[2]->setText(m.Value2());
            subDevId_->setText(m.SubRef() != 0
                                   ? QStringLiteral("  Sub Device ") + QString::number(m.SubRef())
                                   : QStringLiteral("  Root Device"));
            // The label row appears only when the message's sub-device exists and supports the
            // label parameter; the label is read from the device each time a message is shown.
            RDM_SubDev* sd = device_ ? device_->SubDev(m.SubRef()) : nullptr;
            if (sd && sd->HasCall(kDeviceLabel)) {
                subDevLabel_->setText(QStringLiteral("  ") +
                                      Text(sd->ItemPID(kDeviceLabel)->GetValue()));
                subDevLabel_->setVisible(true);
            } else {
                subDevLabel_->setVisible(false);
            }
            messageNo_->setText(QStringLiteral("Message %1 of %2").arg(n).arg(count));
        } else {
            status_->clear();
            for (QLabel* v : values_)
                v->clear();
            subDevId_->clear();
            subDevLabel_->setVisible(false);
            description_->setAlignment(Qt::AlignCenter);
            description_->setText(QStringLiteral("- Nothing to Report -"));
            messageNo_->setText(QStringLiteral("No Messages"));
        }
        // With count 3, message 1 turns off Home and Back, and message 3 turns off Next and Last;
        // with no messages (n 0, count 0), all four are off.
        home_->setEnabled(n >= 2);
        back_->setEnabled(n >= 2);
        next_->setEnabled(n < count);
        last_->setEnabled(n < count);
    });
}

// Paging clicks come here, so ShowMessage runs under an event-level handler rather than being
// called straight from the slot.
void Device_Status::Show(int n) {
    Handler h{kName + QStringLiteral(".ShowMessage")};
    h.runInEvent([&] { ShowMessage(n); });
}

void Device_Status::RefreshClick() {
    Handler h{kName + QStringLiteral(".Button_Refresh_Click"),
              {On(ErrSYS_Comms).then([this](const PluginError&) { BugOut(ErrSYS_Comms); }),
               Otherwise().show().then([this](const PluginError&) { BugOut(0); })}};
    // Off while the request runs (events go on meanwhile), on again whatever it ended in.
    refresh_->setEnabled(false);
    h.runInEvent([&] { GetMessages(2); });
    // Refresh comes back on only while device_ is still set.
    if (device_) refresh_->setEnabled(true);
}

}  // namespace qel
