/*
 * Shows and sets a sub-device's lamp state, on-mode, hours and strikes. The constructor only
 * builds the widgets and helpers. Initialise fills and binds them, connects each helper's change
 * signal to Change, records in table_ which of the four parameters are offered, and reads their
 * values through UpdateFields. Change SETs one value and reverts its control on a refusal, while
 * updating_ keeps values written by the program from being sent back. A failure that closes the
 * view starts the watchdog timer, which calls BugOut with closeCode_ after the failing event has
 * ended; Refresh reads everything again through UpdateFields.
 */
#include "tools/Device_Lamp.h"

#include "core/ErrHandler.h"
#include "core/UiServices.h"
#include "forms/HCF_Combo.h"
#include "forms/HCF_Text.h"
#include "rdm/RDM_SubDev.h"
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
const QString kTitle = QStringLiteral("Device Lamp");
const QString kMask = QStringLiteral("09999999;1");
constexpr int32_t kLampHours = 0x0401, kLampStrikes = 0x0402, kLampState = 0x0403,
                  kLampOnMode = 0x0404;
// Fixed value lists for the State and Mode combos, named by LampStateName and LampModeName;
// UpdateFields adds any other value the device reports.
constexpr int kStates[] = {0, 1, 2, 3, 4, 127};
constexpr int kModes[] = {0, 1, 2, 3, 4};
}  // namespace

Device_Lamp::Device_Lamp(QWidget* parent) : ToolView(parent) {
    setWindowTitle(kTitle);

    comboState_ = new QComboBox;
    comboState_->setObjectName(QStringLiteral("Combo_State"));
    comboMode_ = new QComboBox;
    comboMode_->setObjectName(QStringLiteral("Combo_Mode"));
    textHours_ = new QLineEdit;
    textHours_->setObjectName(QStringLiteral("Text_Hours"));
    textStrike_ = new QLineEdit;
    textStrike_->setObjectName(QStringLiteral("Text_Strike"));
    for (QLineEdit* box : {textHours_, textStrike_}) {
        box->setAlignment(Qt::AlignRight);
        box->setFont(QFont(QStringLiteral("Monospace")));
        // Each box is sized to eight digits in the monospace font plus 16 pixels of margin.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
    }
    for (QComboBox* list : {comboState_, comboMode_})
        list->setMinimumWidth(190);

    auto* frame = new QGroupBox(QStringLiteral("Lamp"));
    frame->setObjectName(QStringLiteral("Frame_Lamp"));
    auto* grid = new QGridLayout(frame);
    const struct {
        const char* text;
        QWidget* control;
    } rows[] = {{"State:", comboState_},
                {"Mode:", comboMode_},
                {"Hours:", textHours_},
                {"Strikes:", textStrike_}};
    // Rows are laid out in array order, with the label in column 0 and its control in column 1.
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.text));
        label->setBuddy(r.control);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.control, row, 1, Qt::AlignLeft);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    refresh_ = new QPushButton(QStringLiteral("Refresh"));
    refresh_->setObjectName(QStringLiteral("Button_Refresh"));
    refresh_->setAutoDefault(false);
    refresh_->setEnabled(false);
    connect(refresh_, &QPushButton::clicked, this, &Device_Lamp::RefreshClick);

    watchdog_ = new QTimer(this);
    watchdog_->setObjectName(QStringLiteral("Watchdog"));
    watchdog_->setSingleShot(true);
    watchdog_->setInterval(10);
    // Fires 10 ms after Change starts it, so the close comes once the failing event has returned;
    // closeEvent stops it so that no second close follows.
    connect(watchdog_, &QTimer::timeout, this, [this] {
        watchdog_->stop();
        BugOut(closeCode_);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh_);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton(QStringLiteral("Button_Exit"), QStringLiteral("Back")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Heading(QStringLiteral("LabelModel"), QStringLiteral("Device Lamp Details")));
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // The helpers are bound to their widgets in Initialise, not here.
    selectState_ = new HCF_Combo(this);
    selectMode_ = new HCF_Combo(this);
    inputHours_ = new HCF_Text(this);
    inputStrike_ = new HCF_Text(this);
}

void Device_Lamp::closeEvent(QCloseEvent* event) {
    watchdog_->stop();
    ToolView::closeEvent(event);
}

void Device_Lamp::Unsupported(QWidget* control) {
    control->setEnabled(false);
    // Painted as the window, so that an unused field does not look like one to fill.
    QPalette look = control->palette();
    look.setColor(QPalette::Base, palette().color(QPalette::Window));
    control->setPalette(look);
}

void Device_Lamp::Initialise() {
    RDM_SubDev& sub = TakeSubDev();
    using namespace ErrTrap;
    Handler h{
        kName + QStringLiteral(".Initialise"),
        {On(NR_DATA_OUT_OF_RANGE).show(QStringLiteral("Unexpected response")).raise(ErrSYS_SubDev),
         On(ErrRDM_Response_Missing).ask(kTitle).raise(ErrSYS_Device),
         On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kTitle).raise(ErrSYS_Comms)}};
    h.run([&] {
        // updating_ stays set while the lists are filled and bound, so Change ignores any signal
        // this raises.
        updating_ = true;
        selectState_->Initialise(comboState_);
        for (int v : kStates)
            selectState_->AddItem(v, LampStateName(v));
        selectMode_->Initialise(comboMode_);
        for (int v : kModes)
            selectMode_->AddItem(v, LampModeName(v));
        inputHours_->Assign(textHours_);
        inputHours_->Mask(kMask);
        inputStrike_->Assign(textStrike_);
        inputStrike_->Mask(kMask);
        // The combos send their value as a byte and the text fields as a long. Text is trimmed and
        // read with toInt, so non-digits give 0.
        connect(selectState_, &HCF_Combo::Change, this, [this](int32_t v) {
            Change(QStringLiteral("Select State"), QStringLiteral("Lamp State"), kLampState, v,
                   true, [this] { selectState_->Revert(); });
        });
        connect(selectMode_, &HCF_Combo::Change, this, [this](int32_t v) {
            Change(QStringLiteral("Select Mode"), QStringLiteral("Lamp On-Mode"), kLampOnMode, v,
                   true, [this] { selectMode_->Revert(); });
        });
        connect(inputHours_, &HCF_Text::AfterUpdate, this, [this](const QString& text) {
            Change(QStringLiteral("Lamp Hours"), QStringLiteral("Lamp Hours"), kLampHours,
                   text.trimmed().toInt(), false, [this] { inputHours_->Revert(); });
        });
        connect(inputStrike_, &HCF_Text::AfterUpdate, this, [this](const QString& text) {
            Change(QStringLiteral("Lamp Strikes"), QStringLiteral("Lamp Strikes"), kLampStrikes,
                   text.trimmed().toInt(), false, [this] { inputStrike_->Revert(); });
        });

        // table_ is indexed by Index from 1 to 4, and slot 0 is unused. Each entry pairs a
        // parameter id with whether the device offers it, and UpdateFields skips those not
        // offered.
        table_[State] = {kLampState, ToolCalls::Offered(sub, kLampState)};
        table_[Mode] = {kLampOnMode, ToolCalls::Offered(sub, kLampOnMode)};
        table_[Hours] = {kLampHours, ToolCalls::Offered(sub, kLampHours)};
        table_[Strikes] = {kLampStrikes, ToolCalls::Offered(sub, kLampStrikes)};
        if (!table_[Hours].offered) Unsupported(textHours_);
        if (!table_[Strikes].offered) Unsupported(textStrike_);
        // A list the device does not offer stays empty.
        comboState_->setEnabled(table_[State].offered);
        if (!table_[State].offered) comboState_->setCurrentIndex(-1);
        comboMode_->setEnabled(table_[Mode].offered);
        if (!table_[Mode].offered) comboMode_->setCurrentIndex(-1);
        // Cleared before UpdateFields, which sets it again for its own run.
        updating_ = false;
        h.step([&] { UpdateFields(); });
        // Refresh becomes usable only after the first read has run.
        refresh_->setEnabled(true);
    });
}

void Device_Lamp::UpdateFields() {
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".UpdateFields"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kTitle).raise(ErrSYS_Comms),
               On(NR_DATA_OUT_OF_RANGE).passOn()}};
    // Sets updating_ for the whole read and clears it on every exit, including an error thrown out
    // of run, so Change never sends a value that was only read.
    struct Updating {
        bool& flag;
        explicit Updating(bool& f) : flag(f) { flag = true; }
        ~Updating() { flag = false; }
    } updating{updating_};
    h.run([&] {
        RDM_SubDev& sub = *SubDev();
        for (int i = State; i <= Strikes; ++i) {
            const Parameter& p = table_[i];
            if (!p.offered) continue;
            const auto v = h.step([&] { return ToolCalls::GetNumber(sub, p.pid); });
            // An unanswered read leaves its control as it was.
            if (!v) continue;
            switch (i) {
                case Hours:
                    inputHours_->Text(SixDigits(*v));
                    break;
                case Strikes:
                    inputStrike_->Text(SixDigits(*v));
                    break;
                case State:
                case Mode: {
                    HCF_Combo* list = i == State ? selectState_ : selectMode_;
                    // A value outside the fixed list is added under its generated name before it
                    // is selected; a reported mode of 7, for example, adds item 7 named by
                    // LampModeName(7).
                    if (!list->HasItem(*v))
                        list->AddItem(*v, i == State ? LampStateName(*v) : LampModeName(*v));
                    list->Value(*v);
                    break;
                }
                default:
                    break;
            }
        }
    });
}

void Device_Lamp::RefreshClick() {
    using namespace ErrTrap;
    // A communication failure from UpdateFields closes the view as ErrSYS_Comms; anything else
    // except a local error is shown and closes it with code 0.
    Handler h{kName + QStringLiteral(".Button_Refresh_Click"),
              {On(ErrSYS_Comms).then([this](const PluginError&) { BugOut(ErrSYS_Comms); }),
               On(ErrSYS_Local).show().absorb(),
               Otherwise().show().then([this](const PluginError&) { BugOut(0); })}};
    h.runInEvent([&] {
        if (!SubDev()) return;
        // Disabled during the read so a second click cannot start another read while the first one
        // runs.
        refresh_->setEnabled(false);
        UpdateFields();
        refresh_->setEnabled(true);
    });
}

void Device_Lamp::Change(const QString& procedure, const QString& title, int32_t pid, int32_t value,
                         bool isByte, const std::function<void()>& revert) {
    // Ignores signals raised while the program writes values, and ignores all changes when no
    // sub-device is held.
    if (updating_ || !SubDev()) return;
    using namespace ErrTrap;
    // A refusal is reported under title and the control reverts. Missing answers and lost
    // connections start the watchdog without setting closeCode_, so the view closes with its
    // current value, 0 unless an earlier error set it.
    Handler h{
        kName + QStringLiteral(".") + procedure,
        {On(NR_DATA_OUT_OF_RANGE, NR_UNSUPPORTED_COMMAND_CLASS).then([&](const PluginError& e) {
             TellRefused(title, e.number());
             revert();
         }),
         On(ErrRDM_Response_Missing, ErrAPI_Connection, ErrAPI_Response_Missing)
             .ask(kTitle)
             .then([this](const PluginError&) { watchdog_->start(); }),
         On(ErrSYS_Local).show().absorb(), Otherwise().show().then([this](const PluginError& e) {
             closeCode_ = e.number();
             watchdog_->start();
         })}};
    h.runInEvent([&] {
        h.step([&] {
            // isByte picks a one-byte SET for the state and mode and a long SET for the hours and
            // strikes.
            if (isByte) {
                ToolCalls::SetByte(*SubDev(), pid, value);
            } else {
                ToolCalls::SetLong(*SubDev(), pid, value);
            }
        });
    });
}

}  // namespace qel
