/*
 * Shows and sets a sub-device's display intensity and inversion. The constructor builds a 0..100
 * percent slider and three radio buttons whose ids 0, 1 and 2 are the inversion values sent.
 * Initialise reads whichever of the two parameters the device offers and disables the control of
 * any it does not. IntensityChange and OptionClick SET the chosen value at once, and on a refusal
 * they put the control back from lastIntensity_ or shownInvert_.
 */
#include "tools/Device_Display.h"

#include "core/ErrHandler.h"
#include "tools/ToolCalls.h"
#include "tools/ToolFigures.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace qel {
namespace {
const QString kTitle = QStringLiteral("Device Display");
constexpr int32_t kDisplayInvert = 0x0500;
constexpr int32_t kDisplayLevel = 0x0501;
}  // namespace

Device_Display::Device_Display(QWidget* parent) : ToolView(parent) {
    setWindowTitle(kTitle);

    auto* intensity = new QGroupBox;
    intensity->setObjectName(QStringLiteral("Frame_Intensity"));
    auto* label = new QLabel(QStringLiteral("Min              Intensity               Max"));
    label->setObjectName(QStringLiteral("LabelIntensity"));
    label->setAlignment(Qt::AlignCenter);
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("Slider_Intensity"));
    // The scale is in percent; PercentOfLevel and LevelOfPercent convert to and from the device's
    // own level.
    slider_->setRange(0, 100);
    slider_->setSingleStep(1);
    slider_->setPageStep(10);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(10);
    // A drag sends once, where it ends; keys and clicks send at once.
    slider_->setTracking(false);
    slider_->setMinimumWidth(260);
    auto* intensityLayout = new QVBoxLayout(intensity);
    intensityLayout->addWidget(label);
    intensityLayout->addWidget(slider_);

    frameInvert_ = new QGroupBox(QStringLiteral("Invert"));
    frameInvert_->setObjectName(QStringLiteral("Frame_Invert"));
    auto* invertLayout = new QHBoxLayout(frameInvert_);
    auto* group = new QButtonGroup(this);
    const char* texts[] = {"Off", "On", "Auto"};
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(QString::fromLatin1(texts[i]));
        options_[i]->setObjectName(QStringLiteral("Option%1").arg(i));
        // The button id is the value OptionClick sends and ShowInvert checks.
        group->addButton(options_[i], i);
        invertLayout->addWidget(options_[i]);
    }
    // idClicked comes only from the person's clicks, so ShowInvert's setChecked calls send
    // nothing.
    connect(group, &QButtonGroup::idClicked, this, &Device_Display::OptionClick);
    connect(slider_, &QSlider::valueChanged, this, &Device_Display::IntensityChange);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ExitButton(QStringLiteral("Button_Exit"), QStringLiteral("Back")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Heading(QStringLiteral("LabelHeading"), kTitle));
    layout->addWidget(intensity);
    layout->addWidget(frameInvert_);
    layout->addLayout(buttons);
}

void Device_Display::Initialise() {
    RDM_SubDev& sub = TakeSubDev();
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".Initialise"),
              {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kTitle).raise(ErrSYS_Comms),
               On(ErrRDM_Response_Missing).ask(kTitle).raise(ErrSYS_Device),
               On(NR_DATA_OUT_OF_RANGE)
                   .show(QStringLiteral("Unexpected response"))
                   .raise(ErrSYS_SubDev)}};
    h.run([&] {
        const bool level = ToolCalls::Offered(sub, kDisplayLevel);
        const bool invert = ToolCalls::Offered(sub, kDisplayInvert);
        std::optional<int32_t> v;
        if (level) v = h.step([&] { return ToolCalls::GetNumber(sub, kDisplayLevel); });
        slider_->setEnabled(level);
        if (level && v) {
            // lastIntensity_ is set before setValue, so the valueChanged it emits meets the
            // equality test in IntensityChange and nothing is sent back.
            lastIntensity_ = PercentOfLevel(*v);
            slider_->setValue(lastIntensity_);
        }
        // v is reused, but it is overwritten only when invert is offered, and the invert && test
        // keeps a level value from being shown as an inversion.
        if (invert) v = h.step([&] { return ToolCalls::GetNumber(sub, kDisplayInvert); });
        frameInvert_->setEnabled(invert);
        if (invert && v) ShowInvert(*v);
        // OptionClick waits for this flag; IntensityChange relies on lastIntensity_ instead.
        initialised_ = true;
    });
}

void Device_Display::ShowInvert(int value) {
    shownInvert_ = value;
    for (int i = 0; i < 3; ++i) {
        // With signals blocked and auto-exclusion off, each button is set on its own, so a value
        // outside 0..2, such as the initial -1, leaves none checked.
        const QSignalBlocker quiet(options_[i]);
        options_[i]->setAutoExclusive(false);
        options_[i]->setChecked(i == value);
        options_[i]->setAutoExclusive(true);
    }
}

void Device_Display::IntensityChange(int percent) {
    // A repeat of the current value sends nothing. The new percent is recorded before the SET so
    // the refusal rule knows the one before: moving from 40 to 55 sends 55, and a refusal puts the
    // slider back to 40.
    if (percent == lastIntensity_ || !SubDev()) return;
    const int before = lastIntensity_;
    lastIntensity_ = percent;
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".Intensity_Change"),
              {On(NR_UNSUPPORTED_COMMAND_CLASS).then([this, before](const PluginError& e) {
                   TellRefused(kTitle, e.number());
                   // The device kept its level: the slider shows it again.
                   lastIntensity_ = before;
                   // Blocked so that putting the slider back does not call IntensityChange again.
                   const QSignalBlocker quiet(slider_);
                   slider_->setValue(before);
               }),
               On(ErrRDM_Response_Missing, ErrAPI_Connection)
                   .ask(kTitle)
                   .then([this](const PluginError&) { BugOutLater(ErrSYS_Device); }),
               On(ErrSYS_Local).show().absorb(),
               Otherwise().show().then([this](const PluginError& e) { BugOutLater(e.number()); })}};
    h.runInEvent([&] {
        h.step([&] { ToolCalls::SetByte(*SubDev(), kDisplayLevel, LevelOfPercent(percent)); });
    });
}

void Device_Display::OptionClick(int index) {
    // Nothing is sent before Initialise has finished or when inversion is not offered.
    if (!initialised_ || !SubDev() || !ToolCalls::Offered(*SubDev(), kDisplayInvert)) return;
    using namespace ErrTrap;
    Handler h{
        kName + QStringLiteral(".Option_Click"),
        {On(NR_DATA_OUT_OF_RANGE, NR_UNSUPPORTED_COMMAND_CLASS).then([this](const PluginError& e) {
             TellRefused(kTitle, e.number());
             // The radio buttons show again the value last read or accepted.
             ShowInvert(shownInvert_);
         }),
         On(ErrRDM_Response_Missing, ErrAPI_Connection)
             .ask(kTitle)
             .then([this](const PluginError&) { BugOut(ErrSYS_Device); }),
         On(ErrSYS_Local).show().absorb(),
         Otherwise().show().then([this](const PluginError& e) { BugOut(e.number()); })}};
    h.runInEvent([&] {
        h.step([&] { ToolCalls::SetByte(*SubDev(), kDisplayInvert, index); });
        shownInvert_ = index;
    });
}

}  // namespace qel
