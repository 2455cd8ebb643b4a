/*
 * Builds and runs the DMX settings view for one sub-device. The constructor lays out the
 * personality list, the start-address box and the read-only footprint box, and binds the list and
 * the box to HCF_Combo and HCF_Text helpers whose change signals drive PersonChange and
 * AddressEntered. Initialise reads the identity, every personality name, the current personality
 * and the address, then sets ready_ so that later changes are sent. Each change SETs one
 * parameter, refreshes the sub-device and shows the footprint again, since the footprint follows
 * from the personality. A failure inside a change handler closes the view through Die, which waits
 * on a one-shot timer so the close happens after the failing event; Slots gathers one line per
 * slot into a message box.
 */
#include "tools/Device_DMX.h"

#include "core/ErrHandler.h"
#include "core/UiServices.h"
#include "forms/HCF_Combo.h"
#include "forms/HCF_Text.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCodec.h"
#include "tools/ToolCalls.h"
#include "tools/ToolText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qel {
namespace {
const QString kTitle = QStringLiteral("Device DMX Settings");
// Parameter ids passed to ToolCalls; Initialise tests each optional one with Offered before it
// reads or enables anything for it.
constexpr int32_t kDmxPersonality = 0x00E0, kDmxPersonalityDescription = 0x00E1,
                  kDmxStartAddress = 0x00F0, kSlotDescription = 0x0121;
// Name of the dynamic property on timerDie_ that carries the close code from Die to the timer's
// handler.
const char* const kTag = "Tag";
}  // namespace

Device_DMX::Device_DMX(QWidget* parent) : ToolView(parent) {
    setWindowTitle(QStringLiteral(" DMX Settings - "));

    model_ = Heading(QStringLiteral("LabelModel"), QStringLiteral("Model"));
    deviceLabel_ = new QLabel(QStringLiteral("Device Label"));
    deviceLabel_->setObjectName(QStringLiteral("LabelDeviceLabel"));

    comboPerson_ = new QComboBox;
    comboPerson_->setObjectName(QStringLiteral("ComboPerson"));
    comboPerson_->setMinimumWidth(230);
    textAddress_ = new QLineEdit;
    textAddress_->setObjectName(QStringLiteral("TextAddress"));
    textFootprint_ = new QLineEdit;
    textFootprint_->setObjectName(QStringLiteral("TextFootprint"));
    // The footprint is only shown, never typed, because it comes from the device through
    // ShowFootprint.
    textFootprint_->setReadOnly(true);
    textFootprint_->setFocusPolicy(Qt::NoFocus);
    // Each box is sized to four digits in the monospace font plus 16 pixels of margin.
    for (QLineEdit* box : {textAddress_, textFootprint_}) {
        box->setAlignment(Qt::AlignRight);
        box->setFont(QFont(QStringLiteral("Monospace")));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    }

    auto* frame = new QGroupBox(QStringLiteral("DMX512"));
    frame->setObjectName(QStringLiteral("Frame_DMX"));
    auto* grid = new QGridLayout(frame);
    auto* personLabel = new QLabel(QStringLiteral("Personality:"));
    personLabel->setBuddy(comboPerson_);
    auto* addressLabel = new QLabel(QStringLiteral("Address:"));
    addressLabel->setBuddy(textAddress_);
    auto* footprintLabel = new QLabel(QStringLiteral("Footprint:"));
    grid->addWidget(personLabel, 0, 0);
    grid->addWidget(comboPerson_, 0, 1, 1, 3);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(textAddress_, 1, 1);
    grid->addWidget(footprintLabel, 1, 2, Qt::AlignRight);
    grid->addWidget(textFootprint_, 1, 3);
    grid->setColumnStretch(2, 1);

    slots_ = new QPushButton(QStringLiteral("Slots"));
    slots_->setObjectName(QStringLiteral("Button_Slots"));
    // Slots stays off until Initialise finds the slot-description parameter offered.
    slots_->setEnabled(false);
    slots_->setAutoDefault(false);
    connect(slots_, &QPushButton::clicked, this, &Device_DMX::SlotsClick);

    timerDie_ = new QTimer(this);
    timerDie_->setObjectName(QStringLiteral("Timer_Die"));
    timerDie_->setSingleShot(true);
    timerDie_->setInterval(1);
    // Fires 1 ms after Die, once the failing event handler has returned; the code was stored as a
    // string property and is turned back into a number here.
    connect(timerDie_, &QTimer::timeout, this, [this] {
        timerDie_->stop();
        BugOut(timerDie_->property(kTag).toString().toInt());
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(slots_);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton(QStringLiteral("Button_Exit"), QStringLiteral("Back")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(model_);
    layout->addWidget(deviceLabel_);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    selectPerson_ = new HCF_Combo(this);
    selectPerson_->Initialise(comboPerson_);
    connect(selectPerson_, &HCF_Combo::Change, this, &Device_DMX::PersonChange);
    ipAddress_ = new HCF_Text(this);
    ipAddress_->Assign(textAddress_);
    ipAddress_->Mask(QStringLiteral("099;1"));
    connect(ipAddress_, &HCF_Text::AfterUpdate, this, &Device_DMX::AddressEntered);
}

void Device_DMX::closeEvent(QCloseEvent* event) {
    // Stops a pending Die so the timer cannot call BugOut on a view that is already closing.
    timerDie_->stop();
    ToolView::closeEvent(event);
}

void Device_DMX::Die(int32_t code) {
    timerDie_->setProperty(kTag, QString::number(code));
    timerDie_->start();
}

void Device_DMX::ShowFootprint() {
    // Reads the footprint the sub-device currently holds, so after a personality change the
    // sub-device must be refreshed first.
    textFootprint_->setText(QString::number(SubDev()->DMX512_FOOTPRINT()) + QLatin1Char(' '));
}

void Device_DMX::Initialise() {
    RDM_SubDev& sub = TakeSubDev();
    using namespace ErrTrap;
    const QString location = kName + QStringLiteral(".Initialise");
    // Rules for the whole read: connection faults are asked about and raised as ErrSYS_Comms, a
    // malformed response is shown and raised as ErrSYS_Device, and the listed system-level numbers
    // are passed on.
    Handler h{location,
              {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kTitle).raise(ErrSYS_Comms),
               On(ErrRDM_Response_Format).show(kTitle).raise(ErrSYS_Device),
               On(ErrAPI_DeviceMissig, ErrSYS_Comms, ErrSYS_Device).passOn()}};
    // Each read asks again on its own when the device did not answer, naming what it read.
    const auto read = [&](int32_t pid, const auto& get) {
        // A missing answer to one read is asked about under a title naming that parameter through
        // ToolCalls::Description; anything else goes on to the outer handler h.
        Handler r{location,
                  {On(ErrRDM_Response_Missing)
                       .ask(QStringLiteral("DMX Setting - ") + ToolCalls::Description(sub, pid))
                       .raise(ErrSYS_Device),
                   Otherwise().passOn()}};
        // When the step yields nothing, a value-initialised result of get's own return type is
        // returned, so the caller tests it just as it tests an unanswered read.
        auto result = r.run([&] { return r.step(get); });
        return result ? *result : decltype(get()){};
    };
    h.run([&] {
        setWindowTitle(QStringLiteral(" DMX Settings - ") + SubDeviceName(sub.Index()));
        ShowIdentity(sub, model_, deviceLabel_, [&](int32_t pid) {
            return read(pid, [&] { return ToolCalls::GetText(sub, pid); });
        });

        // Personalities are numbered from 1 to n, so with n = 3 the list gets items 1, 2 and 3.
        // Names come from PersonalityName unless the device offers descriptions; then each one is
        // read, its first three bytes are skipped before the text, and an unanswered read leaves
        // the name empty.
        const int n = sub.DMX512_PERSONALITY_COUNT();
        const bool described = ToolCalls::Offered(sub, kDmxPersonalityDescription);
        for (int i = 1; i <= n; ++i) {
            QString name = PersonalityName(i);
            if (described) {
                const auto data = read(kDmxPersonalityDescription, [&] {
                    return ToolCalls::GetDataByByte(sub, kDmxPersonalityDescription, i);
                });
                name = data ? Rdm::DeviceText(data->mid(3)) : QString();
            }
            selectPerson_->AddItem(i, name);
        }
        // The current personality must lie in 1..n: with n = 3, a reported 0 or 4 raises a format
        // error instead of selecting an item that does not exist.
        if (n != 0) {
            const int c = sub.DMX512_PERSONALITY_USED();
            if (c == 0 || c > n) ErrRaise(ErrRDM_Response_Format);
            selectPerson_->Value(c);
        } else {
            // A device without personalities gets the single item 0 and a disabled list, so the
            // person cannot pick from it.
            selectPerson_->AddItem(0, QStringLiteral("No DMX Personality"));
            comboPerson_->setEnabled(false);
        }
        ShowFootprint();
        // The address box is enabled only when the start-address parameter is offered; otherwise
        // it stays empty.
        const bool addressed = ToolCalls::Offered(sub, kDmxStartAddress);
        textAddress_->setEnabled(addressed);
        if (addressed) {
            const auto address =
                read(kDmxStartAddress, [&] { return ToolCalls::GetNumber(sub, kDmxStartAddress); });
            if (address) ipAddress_->Text(QString::number(*address));
        }
        slots_->setEnabled(ToolCalls::Offered(sub, kSlotDescription));
        // Set last, so any Change or AfterUpdate the filling above may emit is ignored by
        // PersonChange and AddressEntered instead of being sent back to the device.
        ready_ = true;
    });
}

void Device_DMX::PersonChange(int32_t personality) {
    // Ignores changes before Initialise has finished and whenever no sub-device is held.
    if (!ready_ || !SubDev()) return;
    using namespace ErrTrap;
    // A local error is only shown. A lost connection is asked about and then closes the view as
    // ErrSYS_Comms. Anything else is shown and closes the view with its own number, always through
    // Die.
    Handler h{kName + QStringLiteral(".SelectPerson_Change"),
              {On(ErrSYS_Local).show().absorb(),
               On(ErrAPI_Connection, ErrAPI_Response_Missing)
                   .ask(QStringLiteral("DMX Personality"))
                   .then([this](const PluginError&) { Die(ErrSYS_Comms); }),
               Otherwise().show().then([this](const PluginError& e) { Die(e.number()); })}};
    h.runInEvent([&] {
        RDM_SubDev& sub = *SubDev();
        // Without a settable personality the list goes back to its previous choice and nothing is
        // sent.
        if (!ToolCalls::Offered(sub, kDmxPersonality)) {
            selectPerson_->Revert();
            return;
        }
        h.step([&] { ToolCalls::SetByte(sub, kDmxPersonality, personality); });
        // Refresh must run before ShowFootprint because the footprint is read from the sub-device
        // and changes with the personality.
        h.step([&] { sub.Refresh(); });
        ShowFootprint();
    });
}

void Device_DMX::AddressEntered(const QString& text) {
    if (!ready_ || !SubDev()) return;
    using namespace ErrTrap;
    // An out-of-range address is shown, and the box is reverted and refocused for another try;
    // missing answers and lost connections close the view through Die.
    Handler h{kName + QStringLiteral(".IP_Address_AfterUpdate"),
              {On(ErrSYS_Local).show().absorb(),
               On(ErrAPI_Connection, ErrAPI_Response_Missing)
                   .ask(QStringLiteral("DMX Address"))
                   .then([this](const PluginError&) { Die(ErrSYS_Comms); }),
               On(ErrRDM_Response_Missing)
                   .ask(QStringLiteral("DMX Address"))
                   .then([this](const PluginError&) { Die(ErrSYS_Device); }),
               On(NR_DATA_OUT_OF_RANGE)
                   .show(QStringLiteral("Remote Device DMX Address"))
                   .then([this](const PluginError&) {
                       ipAddress_->Revert();
                       ipAddress_->SetFocus();
                   })}};
    h.runInEvent([&] {
        RDM_SubDev& sub = *SubDev();
        // Surrounding spaces are trimmed, and text that is not a number gives toInt's 0.
        h.step([&] { ToolCalls::SetInteger(sub, kDmxStartAddress, text.trimmed().toInt()); });
        h.step([&] { sub.Refresh(); });
    });
}

void Device_DMX::SlotsClick() {
    if (!SubDev()) return;
    using namespace ErrTrap;
    const QString title = QStringLiteral("Slot Description");
    // Unlike the change handlers, failures here call BugOut directly instead of going through Die.
    Handler h{
        kName + QStringLiteral(".Button_Slots_Click"),
        {On(ErrSYS_Local).show().absorb(),
         On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(title).then([this](const PluginError&) {
             BugOut(ErrSYS_Comms);
         }),
         On(ErrRDM_Response_Missing).ask(title).then([this](const PluginError&) {
             BugOut(ErrSYS_Device);
         }),
         Otherwise().show().then([this](const PluginError& e) { BugOut(e); })}};
    h.runInEvent([&] {
        RDM_SubDev& sub = *SubDev();
        // Slots are listed from 1 to the footprint but requested by zero-based index, so slot 1 is
        // asked for as 0. A footprint of 0 gives an empty message.
        const int n = sub.DMX512_FOOTPRINT();
        QString text;
        for (int i = 1; i <= n; ++i) {
            const QString line = h.step([&] {
                try {
                    const auto data = ToolCalls::GetDataByInteger(sub, kSlotDescription, i - 1);
                    return SlotLine(i, data.value_or(QByteArray()));
                } catch (const PluginError& e) {
                    if (e.number() != NR_DATA_OUT_OF_RANGE) throw;
                    return SlotLine(i, QStringLiteral("Not stated"));
                }
            });
            text += line + QLatin1Char('\n');
        }
        Ui().messageBox(title, text, MsgIcon::Information, MsgButtons::Ok);
    });
}

}  // namespace qel
