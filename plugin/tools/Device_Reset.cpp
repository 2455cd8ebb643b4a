/*
 * Resets the taken sub-device, warm or cold, with the option of broadcasting the reset. Initialise
 * takes the sub-device, gives its token to the broadcast box and disables the reset button. The
 * button comes back only once a mode is clicked. ResetClick then writes one byte, chosen by the
 * mode, to the reset parameter through ToolCalls::SetByte, with the broadcast box's tick deciding
 * whether the write is broadcast. Errors from the write are sorted by kind: some are asked about
 * and end the tool, some are only shown.
 */
#include "tools/Device_Reset.h"

#include "core/ErrHandler.h"
#include "rdm/RDM_SubDev.h"
#include "tools/BroadcastBox.h"
#include "tools/ToolCalls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel {
namespace {
const QString kTitle = QStringLiteral("Device Reset");
constexpr int32_t kResetDevice = 0x1001;
// The first radio button selects kWarm; any other state sends kCold.
constexpr int kWarm = 0x01, kCold = 0xFF;
}  // namespace

Device_Reset::Device_Reset(QWidget* parent) : ToolView(parent) {
    setWindowTitle(kTitle);

    auto* frame = new QGroupBox(QStringLiteral("Mode"));
    frame->setObjectName(QStringLiteral("Frame_Mode"));
    auto* column = new QVBoxLayout(frame);
    // Index 0 is warm and index 1 is cold, matching the test in ResetClick.
    const char* texts[] = {"Warm Reset", "  Cold Reset"};
    for (int i = 0; i < 2; ++i) {
        modes_[i] = new QRadioButton(QString::fromLatin1(texts[i]));
        modes_[i]->setObjectName(QStringLiteral("Option_Mode%1").arg(i));
        column->addWidget(modes_[i]);
        // Any mode click enables the button. Together with the disabling in Initialise, this means
        // a mode must be picked before each reset.
        connect(modes_[i], &QRadioButton::clicked, this, [this] { reset_->setEnabled(true); });
    }

    reset_ = new QPushButton(QStringLiteral("Rest Now"));
    reset_->setObjectName(QStringLiteral("Button_Reset"));
    reset_->setAutoDefault(false);
    connect(reset_, &QPushButton::clicked, this, &Device_Reset::ResetClick);

    auto* check = new QCheckBox;
    check->setObjectName(QStringLiteral("Check_Broadcast"));
    auto* esta = new QLabel;
    // The box gets the check and label, which this constructor then places in a row; ResetClick
    // asks it only whether the check is ticked.
    broadcast_ = new BroadcastBox(check, esta, this);

    auto* broadcastRow = new QHBoxLayout;
    broadcastRow->addWidget(check);
    broadcastRow->addWidget(esta);
    broadcastRow->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton(QStringLiteral("Button_Exit"), QStringLiteral("Back")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Heading(QStringLiteral("LabelModel"), kTitle));
    layout->addWidget(frame);
    layout->addLayout(broadcastRow);
    layout->addLayout(buttons);
    setMinimumWidth(260);
}

void Device_Reset::Initialise() {
    using namespace ErrTrap;
    // Set-up failures are shown and then passed on to the caller.
    Handler h{kName + QStringLiteral(".Initialsie"), {Otherwise().show().passOn()}};
    h.run([&] {
        RDM_SubDev& sub = TakeSubDev();
        broadcast_->setDevice(sub.Token());
        reset_->setEnabled(false);
    });
}

void Device_Reset::ResetClick() {
    // Without a sub-device the click does nothing and no handler is built.
    if (!SubDev()) return;
    using namespace ErrTrap;
    // Lost connection or response is asked about and ends the tool with a comms error; range and
    // unexpected-response errors are shown only.
    Handler h{
        kName + QStringLiteral(".Button_Reset_Click"),
        {On(ErrAPI_Connection, ErrAPI_Response_Missing)
             .ask(kTitle)
             .then([this](const PluginError&) { BugOut(ErrSYS_Comms); }),
         On(ErrRDM_Response_Missing).ask(kTitle).then([this](const PluginError&) { BugOut(0); }),
         On(NR_DATA_OUT_OF_RANGE, ErrRDM_Response_UnExpected).show(kTitle).absorb(),
         On(ErrSYS_Local).show().absorb(),
         Otherwise().show().then([this](const PluginError& e) { BugOut(e.number()); })}};
    h.runInEvent([&] {
        const int value = modes_[0]->isChecked() ? kWarm : kCold;
        h.step([&] { ToolCalls::SetByte(*SubDev(), kResetDevice, value, broadcast_->ticked()); });
    });
}

}  // namespace qel
