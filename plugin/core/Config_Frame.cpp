/*
 * Builds a window of four numeric fields, one per unit setting, and keeps each field in step with
 * the unit. The constructor pairs each entry of settings_ with the kLooks entry at the same index,
 * so both must stay in Index order. Initialise fills the fields from the unit's current values. A
 * finished entry reaches Entered, which writes it and reads back what the unit kept, while
 * Defaults writes every setting's default in turn. Write tells a refused value apart from other
 * failures, which go to each method's Handler.
 */
#include "core/Config_Frame.h"

#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/Text.h"
#include "core/UiServices.h"
#include "forms/HCF_Text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qel {
namespace {

const QString kCaption = QStringLiteral("DMX Frame Configuration");
const QString kRangeTitle = QStringLiteral("Setting out of range");

// The fixed look of one field; the mask is handed to HCF_Text::Mask.
struct FieldLook {
    const char* label;
    const char* tooltip;
    const char* mask;
};
constexpr FieldLook kLooks[] = {
    {"Frame Rate:", "Frames / second", "09"},
    {"Break Time:", "Frame Break Time in us", "0099"},
    {"Mark Time:", "Frame Mark time in us", "0999"},
    {"RX Time Out:", "RDM response time out in ms (0 = default)", "09"},
};

// Names the label and the 64-pixel box after key (for example "Label_FrameRate" and
// "Input_FrameRate") and returns the box for an HCF_Text to take over.
QLineEdit* AddField(QGridLayout* grid, int row, const QString& key, const FieldLook& look) {
    auto* label = new QLabel(QString::fromLatin1(look.label));
    label->setObjectName(QStringLiteral("Label_") + key);
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("Input_") + key);
    box->setToolTip(QString::fromLatin1(look.tooltip));
    box->setFixedWidth(64);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

}  // namespace

// Each Setting carries the unit's getter, its setter and a default: 40 for the frame rate, 0 for
// the other three.
Config_Frame::Config_Frame(QWidget* parent)
    : HCF_Dialog(parent, ViewData::None()),
      settings_{{
          {QStringLiteral("FrameRate"), QStringLiteral("Frame Rate"), 40, Client::QEL_GetFrameRate,
           Client::QEL_SetFrameRate},
          {QStringLiteral("BreakTime"), QStringLiteral("Break Time"), 0, Client::QEL_GetBreakTime,
           Client::QEL_SetBreakTime},
          {QStringLiteral("MarkTime"), QStringLiteral("Mark Time"), 0, Client::QEL_GetMarkTime,
           Client::QEL_SetMarkTime},
          {QStringLiteral("DelayTime"), QStringLiteral("Delay Time"), 0, Client::QEL_GetDelayTime,
           Client::QEL_SetDelayTime},
      }} {
    setWindowTitle(kCaption);

    auto* dmx = new QGroupBox(QStringLiteral("Device DMX Settings"));
    dmx->setObjectName(QStringLiteral("Frame_DMX"));
    auto* dmxGrid = new QGridLayout(dmx);
    auto* rdm = new QGroupBox(QStringLiteral("Device RDM Settings"));
    rdm->setObjectName(QStringLiteral("Frame_RDM"));
    auto* rdmGrid = new QGridLayout(rdm);

    for (int i = 0; i < static_cast<int>(settings_.size()); ++i) {
        Setting& s = settings_[i];
        // The time-out sits alone on row 0 of the RDM group; the three DMX settings take rows 0 to
        // 2 of the DMX group, their index being their row.
        QLineEdit* box = i == DelayTime ? AddField(rdmGrid, 0, s.key, kLooks[i])
                                        : AddField(dmxGrid, i, s.key, kLooks[i]);
        s.field = new HCF_Text(this);
        s.field->Assign(box);
        s.field->Mask(QString::fromLatin1(kLooks[i].mask));
        // i is captured by value, so each field's AfterUpdate reaches Entered with its own index.
        connect(s.field, &HCF_Text::AfterUpdate, this,
                [this, i](const QString& text) { Entered(static_cast<Index>(i), text); });
    }
    // The empty third column takes the spare width, so the fixed-width boxes stay beside their
    // labels.
    dmxGrid->setColumnStretch(2, 1);
    rdmGrid->setColumnStretch(2, 1);
    // The two frames' fields line up.
    const QList<QLabel*> labels = dmx->findChildren<QLabel*>() + rdm->findChildren<QLabel*>();
    int labelWidth = 0;
    for (const QLabel* label : labels)
        labelWidth = std::max(labelWidth, label->fontMetrics().horizontalAdvance(label->text()));
    // Widest text plus 4 pixels: with labels 70 and 82 pixels wide, every label becomes 86.
    for (QLabel* label : labels)
        label->setFixedWidth(labelWidth + 4);

    auto* instruction = new QLabel(QStringLiteral("Modify Setting as Appropriate"));
    instruction->setObjectName(QStringLiteral("Label_Instruction"));

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("Button_OK"));
    defaults_ = new QPushButton(QStringLiteral("Defaults"));
    defaults_->setObjectName(QStringLiteral("Button_Defaults"));
    // Stays off until Initialise has read and shown the unit's values.
    defaults_->setEnabled(false);
    // Enter in a field must not close the window behind the person's back.
    for (QPushButton* button : {ok, defaults_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    connect(defaults_, &QPushButton::clicked, this, &Config_Frame::Defaults);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(instruction, 1);
    buttons->addWidget(defaults_);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dmx);
    layout->addWidget(rdm);
    layout->addLayout(buttons);
    ok->setFocus();
}

// Reads each setting's current value (item 1) from the unit into its field, in Index order. A lost
// connection or missing response is asked about and unloads the window as a comms error. Any other
// failure is shown and unloads it with its own number.
void Config_Frame::Initialise() {
    using namespace ErrTrap;
    const QString location = kName + QStringLiteral(".Form_Load");
    Handler h{location,
              {On(ErrAPI_Connection, ErrAPI_Response_Missing)
                   .ask(kCaption)
                   .then([this, location](const PluginError&) {
                       ErrUnload(this, ErrSYS_Comms, location);
                   }),
               Otherwise().show().then([this, location](const PluginError& e) {
                   ErrUnload(this, e.number(), location);
               })}};
    h.run([&] {
        for (const Setting& s : settings_) {
            const int value = h.step([&] { return s.get(1); });
            s.field->Text(QString::number(value));
        }
        // Reached once all four fields show the unit's values.
        defaults_->setEnabled(true);
    });
}

// A refusal with ErrQEL_Constraint means the value is outside the unit's range and becomes false;
// any other failure is rethrown to the caller's Handler.
bool Config_Frame::Write(const Setting& setting, int value) {
    try {
        setting.set(value);
    } catch (const PluginError& e) {
        if (e.number() != ErrTrap::ErrQEL_Constraint) throw;
        return false;
    }
    return true;
}

// The value the field shows now, after dropping NUL characters and spaces. Text that is not a
// whole number, such as an empty field, gives -1.
int Config_Frame::Shown(const Setting& setting) {
    QString text = setting.field->Text();
    text.remove(QChar(0));
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : -1;
}

// Runs when a field's edit is finished. Connection failures and a missing unit close the window
// later, through BugOutLater; any other failure is shown and absorbed, leaving the window open.
void Config_Frame::Entered(Index index, const QString& text) {
    using namespace ErrTrap;
    const Setting& s = settings_[index];
    Handler h{
        kName + QStringLiteral(".Input_") + s.key + QStringLiteral("_AfterUpdate"),
        {On(ErrAPI_Connection, ErrAPI_Response_Missing)
             .ask(kCaption)
             .then([this](const PluginError&) { BugOutLater(ErrSYS_Comms); }),
         On(ErrAPI_DeviceMissig).then([this](const PluginError& e) { BugOutLater(e.number()); }),
         Otherwise().show().absorb()}};
    h.runInEvent([&] {
        // The mask lets only digits through: at most four of them.
        const auto value = static_cast<int16_t>(text.trimmed().toInt());
        // For example, typing 70 for the frame rate calls set(70); if the unit refuses it, Write
        // returns false.
        const bool accepted = h.step([&] { return Write(s, value); });
        if (!accepted) {
            // Items 2 and 3 of the getter give the range the unit allows, read at the moment of
            // refusal, so the message quotes the unit's own limits.
            const int minimum = h.step([&] { return s.get(2); });
            const int maximum = h.step([&] { return s.get(3); });
            Ui().messageBox(kRangeTitle,
                            QStringLiteral("Valid values are from ") + QString::number(minimum) +
                                QStringLiteral(" to ") + QString::number(maximum),
                            MsgIcon::Exclamation, MsgButtons::Ok);
            // The field goes back to its previous text and keeps the focus, so the person can try
            // again at once.
            s.field->Revert();
            s.field->SetFocus();
            return;
        }
        // Frame rate and time-out limit each other: the unit may have moved the other.
        if (index != FrameRate && index != DelayTime) return;
        // A new frame rate rechecks the time-out and the reverse; break and mark time have already
        // returned above.
        const Setting& other = settings_[index == FrameRate ? DelayTime : FrameRate];
        const int now = h.step([&] { return other.get(1); });
        // Nothing moved: the other field already shows the unit's value, so no message is given.
        if (now == Shown(other)) return;
        other.field->Text(QString::number(now));
        if (index == FrameRate) {
            Ui().messageBox(QStringLiteral("Frame Rate"),
                            QStringLiteral("The RX Time Out has been adjusted for the new value"),
                            MsgIcon::Information, MsgButtons::Ok);
        } else {
            Ui().messageBox(QStringLiteral("RX Time Out"),
                            QStringLiteral("The Frame Rate has been adjusted for the new value"),
                            MsgIcon::Information, MsgButtons::Ok);
        }
    });
}

// Writes each default in Index order and shows what the unit kept. Unlike Entered, every trapped
// failure closes the window at once through BugOut.
void Config_Frame::Defaults() {
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".Button_Defaults_Click"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing)
                   .ask(kCaption)
                   .then([this](const PluginError&) { BugOut(ErrSYS_Comms); }),
               On(ErrAPI_DeviceMissig).then([this](const PluginError& e) { BugOut(e.number()); }),
               Otherwise().show().then([this](const PluginError&) { BugOut(0); })}};
    h.runInEvent([&] {
        for (const Setting& s : settings_) {
            if (!h.step([&] { return Write(s, s.defaultValue); })) {
                Ui().messageBox(
                    kRangeTitle,
                    QStringLiteral("Item ") + s.item + QStringLiteral(" default is out of range"),
                    MsgIcon::Exclamation, MsgButtons::Ok);
                // Stops at the first refused default: settings written before it keep their
                // defaults, and the rest keep their values.
                return;
            }
            // Reads the value back rather than showing defaultValue, since the unit has the final
            // say on each value.
            const int now = h.step([&] { return s.get(1); });
            s.field->Text(QString::number(now));
        }
    });
}

}  // namespace qel
