/*
 * Dialog that sends raw hexadecimal parameter data through the RDM_Call it is given and shows the
 * reply in hexadecimal. The constructor builds the controls. Initialise runs only when the
 * controller brings RDM_Call data: it stores the call, writes the heading, and enables SET and
 * Broadcast only for a settable call. GET and SET both pass the typed text through Outgoing, hand
 * the bytes to the call as a string value, and render whatever kind of value comes back. Ticking
 * Broadcast builds a mask from the device UID's first two bytes and sends it to the client;
 * unticking only clears the box on screen.
 */
#include "rdm/Device_Config.h"

#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/UiServices.h"
#include "rdm/HexData.h"
#include "rdm/RDM_Call.h"
#include "rdm/RdmValue.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

using namespace ErrTrap;

namespace {

const QString kGetTitle = QStringLiteral("RDM Paramater GET");

// Keeps only the low 16 bits and pads to four upper-case hex digits: 0x12 gives "0012", and -1
// gives "FFFF".
QString Hex4(int32_t value) {
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// Caption has no object name; like every label of the view, it is still made plain text by the
// base.
QLabel* Caption(const QString& text) {
    return new QLabel(text);
}

}  // namespace

// Only RDM_Call data runs Initialise. Without data, call_ stays null, so GET and SET raise
// kErrObjectNotSet.
Device_Config::Device_Config(QWidget* parent)
    : HCF_Dialog(parent, ViewData::Of(QStringLiteral("RDM_Call"))) {
    setWindowTitle(QStringLiteral("Device Configuration"));

    heading_ = new QLabel(QStringLiteral("PID Value + description"));
    heading_->setObjectName(QStringLiteral("Label_Heading"));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);

    dataTx_ = new QLineEdit;
    dataTx_->setObjectName(QStringLiteral("Text_DataTX"));
    dataRx_ = new QLabel;
    dataRx_->setObjectName(QStringLiteral("Label_DataRX"));
    dataRx_->setFrameShape(QFrame::Panel);
    dataRx_->setFrameShadow(QFrame::Sunken);
    dataRx_->setMinimumWidth(320);
    // The reply can be selected and copied with the mouse but not edited.
    dataRx_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dataRx_->setWordWrap(true);

    get_ = new QPushButton(QStringLiteral("GET"));
    get_->setObjectName(QStringLiteral("Button_Get"));
    set_ = new QPushButton(QStringLiteral("SET"));
    set_->setObjectName(QStringLiteral("Button_Set"));
    // SET and Broadcast stay disabled until Initialise finds a settable call.
    set_->setEnabled(false);
    broadcast_ = new QCheckBox(QStringLiteral("Broadcast"));
    broadcast_->setObjectName(QStringLiteral("Check_Broadcast"));
    broadcast_->setEnabled(false);
    auto* explain = new QLabel(
        QStringLiteral("Commands will be broadcast with the SET command , using the current ESTA "
                       "Manufactruer ID when box is checked"));
    explain->setObjectName(QStringLiteral("Label_Broadcast"));
    explain->setWordWrap(true);
    esta_ = new QLabel;
    esta_->setObjectName(QStringLiteral("Label_ESTA"));
    esta_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    esta_->setMinimumWidth(48);
    esta_->setAlignment(Qt::AlignCenter);
    auto* exit = new QPushButton(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Button_Exit"));
    exit->setToolTip(QStringLiteral("Close View"));
    // With no auto-default buttons, Enter typed in the data field fires none of them.
    for (QPushButton* b : {get_, set_, exit})
        b->setAutoDefault(false);

    connect(get_, &QPushButton::clicked, this, &Device_Config::GetClick);
    connect(set_, &QPushButton::clicked, this, &Device_Config::SetClick);
    connect(broadcast_, &QCheckBox::clicked, this, &Device_Config::BroadcastClick);
    // Exit closes through close(), the same path HCF_Dialog gives Escape.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* data = new QGridLayout;
    data->addWidget(Caption(QStringLiteral("Out going Hex data")), 0, 0);
    data->addWidget(dataTx_, 0, 1);
    data->addWidget(get_, 0, 2);
    data->addWidget(Caption(QStringLiteral("In coming Hex data")), 1, 0);
    data->addWidget(dataRx_, 1, 1);
    data->addWidget(set_, 1, 2);
    auto* mask = new QHBoxLayout;
    mask->addWidget(broadcast_);
    mask->addWidget(explain, 1);
    mask->addWidget(esta_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(data);
    layout->addLayout(mask);
    layout->addLayout(bottom);
    setMinimumWidth(520);
}

// With no call, the default heading and the disabled buttons stay. A call with PID 0x8001 gets the
// heading "Handler for PID $8001 (...)".
void Device_Config::Initialise() {
    call_ = Data<RDM_Call>();
    if (!call_) return;
    heading_->setText(QStringLiteral("Handler for PID $") + Hex4(call_->PID()) +
                      QStringLiteral(" (") + call_->Description() + QStringLiteral(")"));
    set_->setEnabled(call_->Setable());
    broadcast_->setEnabled(call_->Setable());
}

// The field is rewritten with HexDump of the parsed bytes, so the person sees exactly what is
// sent. The bytes themselves are returned, not the rewritten text.
std::optional<QByteArray> Device_Config::Outgoing() {
    const std::optional<QByteArray> bytes = Rdm::ParseHexData(dataTx_->text());
    if (!bytes) {
        Ui().messageBox(QStringLiteral("Invalid Hex Data"),
                        QStringLiteral("Please check you send parameter data"),
                        MsgIcon::Exclamation, MsgButtons::Ok);
        return std::nullopt;
    }
    dataTx_->setText(Rdm::HexDump(*bytes));
    return bytes;
}

// Any failure is shown under kGetTitle, and the reply is cleared so that no earlier reply stays on
// screen.
void Device_Config::GetClick() {
    Handler h{kName + QStringLiteral(".Button_Get_Click"),
              {Otherwise().show(kGetTitle).then([this](const PluginError&) { dataRx_->clear(); })}};
    h.runInEvent([&] {
        if (!call_) throw RunTimeError(kErrObjectNotSet);
        const std::optional<QByteArray> data = Outgoing();
        // Bad hex has already been reported by Outgoing, so nothing is sent.
        if (!data) return;
        const Rdm::Value result = call_->GetValue(Rdm::Value::String(*data));
        // String replies show as hex, booleans as True or False, and every other type as " * ".
        switch (result.type()) {
            case Rdm::ValueType::String:
                dataRx_->setText(Rdm::HexDump(result.toBytes()));
                break;
            case Rdm::ValueType::Boolean:
                dataRx_->setText(result.toBool() ? QStringLiteral("True")
                                                 : QStringLiteral("False"));
                break;
            default:
                // No data: the text of an empty value, which has no bytes to show.
                dataRx_->setText(QStringLiteral(" * "));
                break;
        }
    });
}

void Device_Config::SetClick() {
    Handler h{kName + QStringLiteral(".Button_Set_Click"),
              {Otherwise().show(kGetTitle).then([this](const PluginError&) { dataRx_->clear(); })}};
    h.runInEvent([&] {
        if (!call_) throw RunTimeError(kErrObjectNotSet);
        const std::optional<QByteArray> data = Outgoing();
        if (!data) return;
        const Rdm::Value result =
            call_->SetValue(Rdm::Value::String(*data), broadcast_->isChecked());
        // Other result types show as their integer; a void result leaves the reply empty.
        if (result.type() == Rdm::ValueType::String) {
            dataRx_->setText(Rdm::HexDump(result.toBytes()));
        } else {
            // Any other result shown as its text: an empty value has none.
            dataRx_->setText(result.isVoid() ? QString() : QString::number(result.toInt()));
        }
    });
}

// The frame is removed along with the text, so the ESTA box looks empty until a mask is shown
// again.
void Device_Config::ClearEsta() {
    esta_->clear();
    esta_->setFrameShape(QFrame::NoFrame);
}

void Device_Config::BroadcastClick(bool ticked) {
    Handler h{kName + QStringLiteral(".Check_Broadcast_Click"),
              {Otherwise()
                   .show(QStringLiteral("Setting Broadcast Mask"))
                   .then([this](const PluginError&) {
                       // On failure, the box is cleared and unticked, so a ticked box never stands
                       // without a mask shown.
                       ClearEsta();
                       broadcast_->setChecked(false);
                   })}};
    h.runInEvent([&] {
        if (!ticked) {
            // The unit keeps the mask it has: only the view forgets it.
            ClearEsta();
            return;
        }
        // A call is needed only when ticking; unticking works without one.
        if (!call_) throw RunTimeError(kErrObjectNotSet);
        const QByteArray uid = Client::QEL_GetDeviceUID(call_->Token());
        // Fewer than two UID bytes cannot form a mask and raise a response format error.
        if (uid.size() < 2) ErrRaise(ErrRDM_Response_Format);
        // The first two bytes form the mask high byte first: 0x12 and 0x34 give 0x1234 (4660),
        // shown as "1234". The uint8_t casts keep bytes above 0x7F positive, so 0xAB and 0xCD give
        // 43981.
        const int mask = static_cast<uint8_t>(uid[0]) * 256 + static_cast<uint8_t>(uid[1]);
        Client::QEL_SetBroadcastMask(mask);
        esta_->setText(Hex4(mask));
        esta_->setFrameShape(QFrame::Box);
    });
}

}  // namespace qel
