/*
 * Shows and sets a sub-device's pan invert, tilt invert and pan-tilt swap as three check boxes.
 * checks_ and kPids share indices 1 to 3. Initialise enables only the offered options and ticks
 * each one whose value on the device is nonzero. CheckOption then sends each click as 1 or 0, and
 * it sets the box back if the device refuses.
 */
#include "tools/Device_PanTilt.h"

#include "core/ErrHandler.h"
#include "tools/ToolCalls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qel {
namespace {
const QString kTitle = QStringLiteral("Device Pan & Tilt");
// Index 0 is unused, so kPids[i] matches checks_[i] for i from 1 to 3.
constexpr int32_t kPids[] = {0, 0x0600, 0x0601, 0x0602};  // PAN_INVERT, TILT_INVERT, PAN_TILT_SWAP
}  // namespace

Device_PanTilt::Device_PanTilt(QWidget* parent) : ToolView(parent) {
    setWindowTitle(QStringLiteral("Device Pan + Tilt"));
    auto* frame = new QGroupBox(QStringLiteral("Orientation"));
    frame->setObjectName(QStringLiteral("Frame_Options"));
    auto* column = new QVBoxLayout(frame);
    const char* texts[] = {nullptr, "Invert Pan", "Invert Tilt", "Swap Pan-Tilt"};
    for (int i = 1; i <= 3; ++i) {
        checks_[i] = new QCheckBox(QString::fromLatin1(texts[i]));
        checks_[i]->setObjectName(QStringLiteral("Check_Option%1").arg(i));
        column->addWidget(checks_[i]);
        // clicked comes only from the person, so setChecked in Initialise sends nothing.
        connect(checks_[i], &QCheckBox::clicked, this,
                [this, i](bool ticked) { CheckOption(i, ticked); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ExitButton(QStringLiteral("Button_Exit"), QStringLiteral("Back")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Heading(QStringLiteral("LabelHeading"), QStringLiteral("Device Pan + Tilt")));
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setMinimumWidth(260);
}

void Device_PanTilt::Initialise() {
    RDM_SubDev& sub = TakeSubDev();
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".Initialise"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kTitle).raise(ErrSYS_Comms),
               On(ErrRDM_Response_Missing).ask(kTitle).raise(ErrSYS_Device)}};
    h.run([&] {
        for (int i = 1; i <= 3; ++i) {
            const bool offered = ToolCalls::Offered(sub, kPids[i]);
            checks_[i]->setEnabled(offered);
            if (!offered) continue;
            const auto v = h.step([&] { return ToolCalls::GetNumber(sub, kPids[i]); });
            // Any nonzero value ticks the box; an unanswered read leaves it unticked.
            if (v) checks_[i]->setChecked(*v != 0);
        }
        initialised_ = true;
    });
}

void Device_PanTilt::CheckOption(int index, bool ticked) {
    // Nothing is sent before Initialise has finished or when no sub-device is held.
    if (!initialised_ || !SubDev()) return;
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".Check_Option"),
              {On(NR_DATA_OUT_OF_RANGE, NR_UNSUPPORTED_COMMAND_CLASS)
                   .then([this, index, ticked](const PluginError& e) {
                       TellRefused(QStringLiteral("Pan & Tilt"), e.number());
                       // On a refusal the box returns to its state before the click, with its
                       // signals blocked.
                       const QSignalBlocker quiet(checks_[index]);
                       checks_[index]->setChecked(!ticked);
                   }),
               On(ErrRDM_Response_Missing, ErrAPI_Connection)
                   .ask(kTitle)
                   .then([this](const PluginError&) { BugOut(ErrSYS_Device); }),
               On(ErrSYS_Local).show().absorb(),
               Otherwise().show().then([this](const PluginError& e) { BugOut(e.number()); })}};
    h.runInEvent(
        [&] { h.step([&] { ToolCalls::SetByte(*SubDev(), kPids[index], ticked ? 1 : 0); }); });
}

}  // namespace qel
