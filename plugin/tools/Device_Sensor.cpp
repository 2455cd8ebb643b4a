/*
 * Shows the sensors of the taken sub-device. One of three stacked panels is visible, depending on
 * the picked sensor's type: a plain table, a thermometer in Celsius or Fahrenheit, or a dial.
 * Initialise fills the sensor list and selects sensor 1. SelectSensor stores sensor_, hides every
 * panel and calls ShowPanel. Refresh runs on a one-second timer or once from Reset, and asks
 * sensor_ to update. Each Show function sets up fixed figures and scales only while its panel is
 * hidden, then writes live values on every call. resetRequested_ carries a reset from the button
 * to the next Refresh.
 */
#include "tools/Device_Sensor.h"

#include "core/AUF_Registry.h"
#include "core/ErrHandler.h"
#include "forms/AngularGauge.h"
#include "forms/HCF_Combo.h"
#include "forms/LinearGauge.h"
#include "rdm/RDM_SubDev.h"
#include "tools/CFG_Ranges.h"
#include "tools/RDM_Sensor.h"
#include "tools/ToolCalls.h"
#include "tools/ToolFigures.h"
#include "tools/ToolText.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace qel {
namespace {
// Titles for error prompts: the plain one for local errors, the remote one for set-up failures,
// the update one for refresh failures.
const QString kTitle = QStringLiteral("Device Sensor");
const QString kRemoteTitle = QStringLiteral("Remote Device Sensor");
const QString kUpdateTitle = QStringLiteral("Device Sensor Update");

// Dial: the normal range green, the rest of what the sensor can read amber, and the
// stretch of the scale beyond the sensor's own range grey.
const QColor kNormal(0x3c, 0xa0, 0x4c);
const QColor kCaution(0xe8, 0xa8, 0x20);
const QColor kBeyond(0xb8, 0xbc, 0xc4);
// Thermometer: too cold blue, normal green, too hot red, over a grey strip.
const QColor kCold(0x4a, 0x80, 0xd0);
const QColor kHot(0xd8, 0x48, 0x38);
const QColor kStrip(0xd8, 0xdb, 0xe0);

// A figure as an instrument shows it: a sunken window, right-aligned. Disabled, it reads
// as a figure the sensor does not keep.
QLabel* Readout(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setContentsMargins(4, 1, 4, 1);
    label->setMinimumWidth(72);
    return label;
}

// The present value, large.
QLabel* BigReadout(const QString& name) {
    QLabel* label = Readout(name);
    QFont font = label->font();
    font.setBold(true);
    // The font grows by a factor of 1.7, so a 9-point font becomes 15.3 points.
    font.setPointSizeF(font.pointSizeF() * 1.7);
    label->setFont(font);
    label->setMinimumWidth(150);
    return label;
}

// Columns 1 and 3 stretch equally, so the Min and Max readouts share the spare width.
QGroupBox* RangeGroup(const QString& title, QLabel* min, QLabel* max) {
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Min")), 0, 0);
    grid->addWidget(min, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Max")), 0, 2);
    grid->addWidget(max, 0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

// An unavailable figure is also cleared, so a value left by the previous sensor does not linger;
// the Show functions write such labels only when the sensor has the figure.
void MarkAvailable(QLabel* label, bool available) {
    label->setEnabled(available);
    if (!available) label->clear();
}

QPushButton* Button(const QString& name, const QString& text, const QString& tip) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(tip);
    // Keeps the button from becoming the default when focused, so Enter does not press it.
    button->setAutoDefault(false);
    return button;
}
}  // namespace

Device_Sensor::Device_Sensor(QWidget* parent) : ToolView(parent) {
    // Completed with the sub-device's name in Initialise.
    setWindowTitle(QStringLiteral(" Sensors of "));

    model_ = Heading(QStringLiteral("LabelModel"), QStringLiteral("Model"));
    deviceLabel_ = new QLabel(QStringLiteral("Device Label"));
    deviceLabel_->setObjectName(QStringLiteral("LabelDeviceLabel"));

    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("ComboSensor"));
    combo->setMinimumWidth(260);
    auto* comboLabel = new QLabel(QStringLiteral("Sensor:"));
    comboLabel->setBuddy(combo);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(comboLabel);
    pickRow->addWidget(combo, 1);

    // frames_ is indexed by Panel, which starts at 1, so slot 0 is never filled.
    frames_[Undef] = BuildUndef();
    frames_[Temp] = BuildTemp();
    frames_[Gauge] = BuildGauge();
    // The panels share one place; it keeps the size of the largest, so that the window
    // does not jump when another sensor is picked.
    auto* panels = new QWidget;
    auto* stack = new QGridLayout(panels);
    stack->setContentsMargins(0, 0, 0, 0);
    QSize largest;
    // Every panel goes in the same grid cell (0,0) and starts hidden; only the one matching the
    // sensor is shown later.
    for (int i = Undef; i <= Gauge; ++i) {
        stack->addWidget(frames_[i], 0, 0);
        frames_[i]->hide();
        largest = largest.expandedTo(frames_[i]->sizeHint());
    }
    panels->setMinimumSize(largest);

    buttonUpdate_[1] = Button(QStringLiteral("ButtonUpdate1"), QStringLiteral("Update"),
                              QStringLiteral("Start Auto refresh"));
    buttonUpdate_[0] = Button(QStringLiteral("ButtonUpdate0"), QStringLiteral("Stop"),
                              QStringLiteral("Stop Auto refresh"));
    // Auto refresh starts stopped; UpdateClick swaps which of the two buttons is enabled.
    buttonUpdate_[0]->setEnabled(false);
    connect(buttonUpdate_[1], &QPushButton::clicked, this, [this] { UpdateClick(true); });
    connect(buttonUpdate_[0], &QPushButton::clicked, this, [this] { UpdateClick(false); });
    buttonReset_ = Button(QStringLiteral("ButtonReset"), QStringLiteral("Reset"),
                          QStringLiteral("Reset Delta Range"));
    // Reset and Record stay disabled until SelectSensor enables them from the sensor's abilities.
    buttonReset_->setEnabled(false);
    connect(buttonReset_, &QPushButton::clicked, this, &Device_Sensor::ResetClick);
    buttonRecord_ = Button(QStringLiteral("ButtonRecord"), QStringLiteral("Record"),
                           QStringLiteral("Start recording"));
    buttonRecord_->setEnabled(false);
    connect(buttonRecord_, &QPushButton::clicked, this, &Device_Sensor::RecordClick);

    timerUpdate_ = new QTimer(this);
    timerUpdate_->setObjectName(QStringLiteral("TimerUpdate"));
    // 1000 ms, so a running timer calls Refresh once a second.
    timerUpdate_->setInterval(1000);
    connect(timerUpdate_, &QTimer::timeout, this, &Device_Sensor::Refresh);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonUpdate_[1]);
    buttons->addWidget(buttonUpdate_[0]);
    buttons->addSpacing(16);
    buttons->addWidget(buttonReset_);
    buttons->addWidget(buttonRecord_);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton(QStringLiteral("ButtonExit"), QStringLiteral("Back")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(model_);
    layout->addWidget(deviceLabel_);
    layout->addLayout(pickRow);
    layout->addWidget(panels, 1);
    layout->addLayout(buttons);

    // Items are added later with their sensor numbers, from 1; Change passes the picked number to
    // SelectSensor.
    selectSensor_ = new HCF_Combo(this);
    selectSensor_->setObjectName(QStringLiteral("SelectSensor"));
    selectSensor_->Initialise(combo);
    connect(selectSensor_, &HCF_Combo::Change, this, &Device_Sensor::SelectSensor);
}

Device_Sensor::~Device_Sensor() = default;

QGroupBox* Device_Sensor::BuildUndef() {
    auto* frame = new QGroupBox(QStringLiteral("Undefined Sensor"));
    frame->setObjectName(QStringLiteral("FrameSensor1"));
    // Slots 1..8 are filled; slot 0 is never used.
    for (int i = 1; i <= 8; ++i)
        undefValue_[i] = Readout(QStringLiteral("UndefValue%1").arg(i));
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("Min")), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Max")), 0, 2, Qt::AlignCenter);
    // Each row names the undefValue_ slots for its Min and Max columns, with 0 meaning no Max. For
    // example, the delta row holds 5 and 6, while the current value is slot 8 even though it sits
    // above the recorded value in slot 7.
    const struct {
        const char* text;
        int first, second;  // value labels; 0 for none
    } rows[] = {{"Scale Range:", 1, 2},
                {"Usual Range:", 3, 4},
                {"Delta Range:", 5, 6},
                {"Current Value:", 8, 0},
                {"Recorded Value:", 7, 0}};
    int row = 1;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.text));
        // Rows start at grid row 1 under the header, so label names count from 0.
        label->setObjectName(QStringLiteral("UndefLabel%1").arg(row - 1));
        grid->addWidget(label, row, 0);
        grid->addWidget(undefValue_[r.first], row, 1);
        if (r.second != 0) grid->addWidget(undefValue_[r.second], row, 2);
        ++row;
    }
    QFont bold = undefValue_[8]->font();
    bold.setBold(true);
    undefValue_[8]->setFont(bold);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(2, 110);
    // The stretch row below the last entry keeps the rows packed at the top.
    grid->setRowStretch(row, 1);
    return frame;
}

QGroupBox* Device_Sensor::BuildTemp() {
    auto* frame = new QGroupBox(QStringLiteral("Temperature Sensor"));
    frame->setObjectName(QStringLiteral("FrameSensor2"));
    gaugeTemp_ = new LinearGauge;
    gaugeTemp_->setObjectName(QStringLiteral("GaugeTemp"));
    gaugeTemp_->setFixedSize(120, 290);
    // Only slots 3..7 are created; 0..2 stay null.
    for (int i = 3; i <= 7; ++i)
        tempValue_[i] = Readout(QStringLiteral("TempValue%1").arg(i));
    tempNow_ = BigReadout(QStringLiteral("TempNow"));

    auto* units = new QButtonGroup(frame);
    auto* unitRow = new QHBoxLayout;
    const char* const names[] = {"\u00B0C", "\u00B0F"};
    for (int i = 0; i < 2; ++i) {
        tempOption_[i] = new QRadioButton(QString::fromUtf8(names[i]));
        tempOption_[i]->setObjectName(QStringLiteral("TempOption%1").arg(i));
        // Button ids 0 and 1 equal both the tempOption_ index and the stored unit value that
        // idClicked hands to TempOptionClick.
        units->addButton(tempOption_[i], i);
        unitRow->addWidget(tempOption_[i]);
    }
    unitRow->addStretch(1);
    connect(units, &QButtonGroup::idClicked, this, &Device_Sensor::TempOptionClick);

    auto* recorded = new QHBoxLayout;
    recorded->addWidget(new QLabel(QStringLiteral("Recorded Value")));
    recorded->addWidget(tempValue_[7], 1);

    auto* side = new QVBoxLayout;
    side->addLayout(unitRow);
    side->addWidget(tempNow_);
    side->addWidget(RangeGroup(QStringLiteral("Expected Range"), tempValue_[3], tempValue_[4]));
    side->addWidget(RangeGroup(QStringLiteral("Delta Range"), tempValue_[5], tempValue_[6]));
    side->addLayout(recorded);
    side->addStretch(1);

    auto* row = new QHBoxLayout(frame);
    row->addWidget(gaugeTemp_);
    row->addSpacing(8);
    row->addLayout(side, 1);
    return frame;
}

QGroupBox* Device_Sensor::BuildGauge() {
    auto* frame = new QGroupBox(QStringLiteral("Gauge Sensor"));
    frame->setObjectName(QStringLiteral("FrameSensor3"));
    gaugeDial_ = new AngularGauge;
    gaugeDial_->setObjectName(QStringLiteral("GaugeDial"));
    // A meter's arc, open enough below the centre for the second caption to sit clear of
    // the figures at the ends of the scale.
    gaugeDial_->setSweep(200, -220);
    // A single needle, index 0, which ShowGauge moves to the present value.
    gaugeDial_->setNeedleCount(1);
    gaugeDial_->setNeedleStyle(0, 0.82, 5, QColor(0xb0, 0x14, 0x14));
    gaugeDial_->setFixedSize(250, 250);
    for (int i = 3; i <= 7; ++i)
        gaugeValue_[i] = Readout(QStringLiteral("GaugeValue%1").arg(i));
    gaugeNow_ = BigReadout(QStringLiteral("GaugeNow"));

    auto* recorded = new QHBoxLayout;
    recorded->addWidget(new QLabel(QStringLiteral("Recorded Value")));
    recorded->addWidget(gaugeValue_[7], 1);

    auto* side = new QVBoxLayout;
    side->addWidget(gaugeNow_);
    side->addWidget(RangeGroup(QStringLiteral("Expected Range"), gaugeValue_[3], gaugeValue_[4]));
    side->addWidget(RangeGroup(QStringLiteral("Delta Range"), gaugeValue_[5], gaugeValue_[6]));
    side->addLayout(recorded);
    side->addStretch(1);

    auto* row = new QHBoxLayout(frame);
    row->addWidget(gaugeDial_);
    row->addSpacing(8);
    row->addLayout(side, 1);
    return frame;
}

void Device_Sensor::closeEvent(QCloseEvent* event) {
    // Stops the timer so no Refresh runs once the window is closed.
    timerUpdate_->stop();
    ToolView::closeEvent(event);
}

Device_Sensor::Panel Device_Sensor::PanelOf(int type) {
    if (type == 0) return Temp;                // SENS_TEMPERATURE
    if (type == 1 || type == 2) return Gauge;  // SENS_VOLTAGE, SENS_CURRENT
    return Undef;
}

// Created on first use and shared by both gauges; each panel set-up initialises it again from the
// range it needs.
CFG_Ranges& Device_Sensor::Scale() {
    if (!scale_) scale_ = std::make_unique<CFG_Ranges>();
    return *scale_;
}

// Converts a Celsius reading to the unit set in fahrenheit_.
double Device_Sensor::Shown(double celsius) const {
    return ShownTemperature(celsius, fahrenheit_);
}

void Device_Sensor::Initialise() {
    RDM_SubDev& sub = TakeSubDev();
    using namespace ErrTrap;
    // Each failure is shown or asked about, then raised as a broader sub-device, device or comms
    // error; those broader errors, and a missing device, are passed on unchanged.
    Handler h{kName + QStringLiteral(".Initialise"),
              {On(ErrSYS_Local).show(kTitle).raise(ErrSYS_SubDev),
               On(ErrRDM_Response_Transac).ask(kRemoteTitle).raise(ErrSYS_SubDev),
               On(ErrRDM_Response_Missing).ask(kRemoteTitle).raise(ErrSYS_Device),
               On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(kRemoteTitle).raise(ErrSYS_Comms),
               On(ErrAPI_DeviceMissig, ErrSYS_SubDev, ErrSYS_Device).passOn()}};
    h.run([&] {
        setWindowTitle(QStringLiteral(" Sensors of ") + SubDeviceName(sub.Index()));
        ShowIdentity(sub, model_, deviceLabel_, [&](int32_t pid) {
            // Each identity text is read through h.step, so its failure is matched against this
            // handler.
            return h.step([&] { return ToolCalls::GetText(sub, pid); });
        });
        const int count = sub.SENSOR_COUNT();
        // Starts after the items already listed, so a repeat Initialise adds only sensors not yet
        // there. For example, with 3 listed and a count of 5, only sensors 4 and 5 are added.
        for (int i = selectSensor_->Items() + 1; i <= count; ++i) {
            const QString text = h.step([&] { return sub.SensorItem(i)->Description(); });
            selectSensor_->AddItem(i, text);
        }
        // With no sensors nothing is selected, so sensor_ keeps its old value and Reset and Record
        // keep their state.
        if (count != 0) {
            // The selection's failures belong to the set-up while it runs, so the
            // selection is run here rather than from the list's report.
            {
                // Blocks Change while setting the list to 1, so SelectSensor is not called a
                // second time.
                const QSignalBlocker quiet(selectSensor_);
                selectSensor_->Value(1);
            }
            h.step([&] { SelectSensor(1); });
        }
        // From now on SelectSensor runs as an event, and its failures end the tool later rather
        // than passing on.
        ready_ = true;
    });
}

void Device_Sensor::SelectSensor(int32_t index) {
    if (!SubDev()) return;
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".SelectSensor_Change"),
              {ready_ ? Otherwise().show().then([this](const PluginError&) { BugOutLater(0); })
                      : Otherwise().show().passOn()}};
    const auto body = [&] {
        // Hiding every panel makes the chosen panel's Show function set itself up afresh for this
        // sensor, even when the sensor type has not changed.
        for (int i = Undef; i <= Gauge; ++i)
            frames_[i]->hide();
        sensor_ = SubDev()->SensorItem(index);
        ShowPanel();
        // Reset is offered only when the sensor keeps a delta range, and Record only when it can
        // record.
        buttonReset_->setEnabled(sensor_->HasDelta());
        buttonRecord_->setEnabled(sensor_->Recorder());
    };
    if (ready_) {
        h.runInEvent(body);
    } else {
        h.run(body);
    }
}

void Device_Sensor::ShowPanel() {
    // The sensor's type picks the panel through PanelOf; any unmatched type goes to the table.
    switch (PanelOf(sensor_->TypeRef())) {
        case Temp:
            ShowTemp();
            break;
        case Gauge:
            ShowGauge();
            break;
        case Undef:
            ShowUndef();
            break;
    }
}

void Device_Sensor::Refresh() {
    // Before any sensor is selected, timer ticks and Reset do nothing.
    if (!sensor_) return;
    using namespace ErrTrap;
    // Transaction, format and missing-response errors are asked about and end the tool with a
    // device error; a missing device ends it with that error.
    Handler h{kName + QStringLiteral(".TimerUpdate_Timer"),
              {On(ErrSYS_Local).show().absorb(),
               On(ErrRDM_Response_Transac, ErrRDM_Response_Format, ErrRDM_Response_Missing)
                   .ask(kUpdateTitle)
                   .then([this](const PluginError&) { BugOut(ErrSYS_Device); }),
               On(ErrAPI_Connection, ErrAPI_Response_Missing)
                   .ask(kUpdateTitle)
                   .then([this](const PluginError&) { BugOut(ErrSYS_Comms); }),
               On(ErrAPI_DeviceMissig).then([this](const PluginError& e) { BugOut(e); }),
               Otherwise().show().then([this](const PluginError&) { BugOut(0); })}};
    // A sensor value the device does not know is told, and the refresh goes on.
    Handler unknown{h.location(),
                    {On(NR_UNKNOWN_PID).show(kTitle).absorb(), On(ErrSYS_Local).passOn(),
                     Otherwise().passOn()}};
    h.runInEvent([&] {
        // The request is cleared before Update, so each Reset click asks for one reset even if the
        // update fails.
        const bool reset = resetRequested_;
        resetRequested_ = false;
        bool changed = false;
        // The inner handler shows and absorbs an unknown-PID error, leaving changed false; any
        // other error passes out to h.
        h.step([&] { unknown.run([&] { changed = sensor_->Update(reset); }); });
        // Redraws only when Update reports a change, so quiet ticks leave the display alone.
        if (changed) h.step([&] { ShowPanel(); });
    });
}

void Device_Sensor::ShowUndef() {
    ErrTrap::Handler h{kName + QStringLiteral(".ShowUndef")};
    h.run([&] {
        const RDM_Sensor& s = *sensor_;
        QGroupBox* frame = frames_[Undef];
        // Fixed figures are written only on the first show after a selection; later calls change
        // only the live values.
        if (frame->isHidden()) {
            frame->setTitle(QStringLiteral("Sensor: ") + s.UnitName());
            frame->show();
            undefValue_[1]->setText(s.Str(s.RangeMin()));
            undefValue_[2]->setText(s.Str(s.RangeMax()));
            undefValue_[3]->setText(s.Str(s.LimitMin()));
            undefValue_[4]->setText(s.Str(s.LimitMax()));
            MarkAvailable(undefValue_[5], s.HasDelta());
            MarkAvailable(undefValue_[6], s.HasDelta());
            MarkAvailable(undefValue_[7], s.Recorder());
        }
        if (s.HasDelta()) {
            undefValue_[5]->setText(s.Str(s.ValueMin()));
            undefValue_[6]->setText(s.Str(s.ValueMax()));
        }
        if (s.Recorder()) undefValue_[7]->setText(s.Str(s.ValueRec()));
        undefValue_[8]->setText(s.Str(s.ValueNow()));
    });
}

void Device_Sensor::ShowGauge() {
    ErrTrap::Handler h{kName + QStringLiteral(".ShowGauge")};
    h.run([&] {
        const RDM_Sensor& s = *sensor_;
        QGroupBox* frame = frames_[Gauge];
        if (frame->isHidden()) {
            CFG_Ranges& r = Scale();
            // Fits the scale to the sensor's range; the dial takes its ends and major tick step
            // from it, with minor ticks at a tenth of that step.
            r.Initialise(s.RangeMin(), s.RangeMax());
            MarkAvailable(gaugeValue_[5], s.HasDelta());
            MarkAvailable(gaugeValue_[6], s.HasDelta());
            MarkAvailable(gaugeValue_[7], s.Recorder());
            frame->setTitle(QStringLiteral("Sensor: ") + s.Description());
            gaugeDial_->setCaption(0, s.UnitName());
            gaugeDial_->setCaption(1, s.UnitDesc());
            gaugeDial_->setScale(r.ScaleMin(), r.ScaleMax());
            gaugeDial_->setTicks(r.Delta(), r.Delta() / 10);
            // Band 0 covers the limits; bands 1 and 2 cover the range outside the limits; bands 3
            // and 4 cover the scale outside the range.
            gaugeDial_->setBand(0, s.LimitMin(), s.LimitMax(), kNormal);
            gaugeDial_->setBand(1, s.RangeMin(), s.LimitMin(), kCaution);
            gaugeDial_->setBand(2, s.LimitMax(), s.RangeMax(), kCaution);
            gaugeDial_->setBand(3, r.ScaleMin(), s.RangeMin(), kBeyond);
            gaugeDial_->setBand(4, s.RangeMax(), r.ScaleMax(), kBeyond);
            gaugeValue_[3]->setText(s.Str(s.LimitMin()));
            gaugeValue_[4]->setText(s.Str(s.LimitMax()));
            // Shown only after its figures are set, so the panel is never seen half set up.
            frame->show();
        }
        if (s.HasDelta()) {
            gaugeValue_[5]->setText(s.Str(s.ValueMin()));
            gaugeValue_[6]->setText(s.Str(s.ValueMax()));
        }
        if (s.Recorder()) gaugeValue_[7]->setText(s.Str(s.ValueRec()));
        gaugeDial_->setNeedle(0, s.ValueNow());
        gaugeNow_->setText(s.Str(s.ValueNow()) + QLatin1Char(' ') + s.UnitName());
    });
}

void Device_Sensor::ShowTemp() {
    ErrTrap::Handler h{kName + QStringLiteral(".ShowTemp")};
    h.run([&] {
        const RDM_Sensor& s = *sensor_;
        QGroupBox* frame = frames_[Temp];
        // Captured before show(), which would make isHidden() false.
        const bool hidden = frame->isHidden();
        if (hidden) {
            MarkAvailable(tempValue_[5], s.HasDelta());
            MarkAvailable(tempValue_[6], s.HasDelta());
            MarkAvailable(tempValue_[7], s.Recorder());
            frame->show();
        }
        // Also when the person picked the other unit.
        if (hidden || !tempOption_[fahrenheit_ ? 1 : 0]->isChecked()) {
            // Any non-zero stored value means Fahrenheit; 0 is also used when nothing is stored.
            fahrenheit_ = AUF_Registry::LoadInt(kUnitsSetting, 0) != 0;
            tempOption_[fahrenheit_ ? 1 : 0]->setChecked(true);
            frame->setTitle(QStringLiteral("Sensor: ") + s.UnitName() +
                            (fahrenheit_ ? QLatin1Char('F') : QLatin1Char('C')));
            const double rangeMin = Shown(s.RangeMin());
            const double rangeMax = Shown(s.RangeMax());
            const double limitMin = Shown(s.LimitMin());
            const double limitMax = Shown(s.LimitMax());
            tempValue_[3]->setText(s.Str(limitMin));
            tempValue_[4]->setText(s.Str(limitMax));
            CFG_Ranges& r = Scale();
            // The scale is built from converted values, so the ticks fall on round numbers in the
            // shown unit.
            r.Initialise(rangeMin, rangeMax);
            gaugeTemp_->setScale(r.ScaleMin(), r.ScaleMax());
            gaugeTemp_->setTicks(r.Delta(), r.Delta() / 5);
            // Band 0 is a grey strip over the whole scale, set before the coloured bands.
            gaugeTemp_->setBand(0, r.ScaleMin(), r.ScaleMax(), kStrip);
            gaugeTemp_->setBand(1, rangeMin, limitMin, kCold);
            gaugeTemp_->setBand(2, limitMin, limitMax, kNormal);
            gaugeTemp_->setBand(3, limitMax, rangeMax, kHot);
        }
        if (s.HasDelta()) {
            tempValue_[5]->setText(s.Str(Shown(s.ValueMin())));
            tempValue_[6]->setText(s.Str(Shown(s.ValueMax())));
        }
        if (s.Recorder()) tempValue_[7]->setText(s.Str(Shown(s.ValueRec())));
        // The value band rises from the foot of the scale to the present value.
        const double now = Shown(s.ValueNow());
        // Compared in the shown unit. With limits 10..40, a reading of 45 is red, 5 is blue and 25
        // is black.
        const QColor colour = now > Shown(s.LimitMax())   ? QColor(Qt::red)
                              : now < Shown(s.LimitMin()) ? QColor(Qt::blue)
                                                          : QColor(Qt::black);
        gaugeTemp_->setValue(now);
        gaugeTemp_->setValueColor(colour);
        tempNow_->setText(s.Str(now) + QLatin1Char(' ') + s.UnitName() +
                          (fahrenheit_ ? QLatin1Char('F') : QLatin1Char('C')));
        QPalette look = tempNow_->palette();
        look.setColor(QPalette::WindowText, colour);
        // The label's text colour follows the same rule as the value band.
        tempNow_->setPalette(look);
    });
}

void Device_Sensor::UpdateClick(bool start) {
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".ButtonUpdate_Click"),
              {Otherwise().show().then([this](const PluginError&) { BugOut(0); })}};
    h.runInEvent([&] {
        if (start) {
            timerUpdate_->start();
        } else {
            timerUpdate_->stop();
        }
        // Stop is enabled only while the timer runs, and Update only while it is stopped.
        buttonUpdate_[0]->setEnabled(start);
        buttonUpdate_[1]->setEnabled(!start);
    });
}

void Device_Sensor::ResetClick() {
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".ButtonReset_Click"),
              {Otherwise().show().then([this](const PluginError& e) { BugOut(e); })}};
    h.runInEvent([&] {
        // Consumed and cleared by the next Refresh.
        resetRequested_ = true;
        // With auto refresh on, the next tick resets.
        if (!timerUpdate_->isActive()) Refresh();
    });
}

void Device_Sensor::RecordClick() {
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".ButtonRecord_Click"),
              {Otherwise().show().then([this](const PluginError& e) { BugOut(e); })}};
    h.runInEvent([&] {
        if (!sensor_) return;
        // A false return from RecordNow is reported through LocalError, inside this handler.
        if (!sensor_->RecordNow())
            LocalError(QStringLiteral("Sub device not able to handle command"));
    });
}

void Device_Sensor::TempOptionClick(int unit) {
    using namespace ErrTrap;
    Handler h{kName + QStringLiteral(".TempOption_Click"),
              {Otherwise().show().then([this](const PluginError&) { BugOut(0); })}};
    h.runInEvent([&] {
        // Saving the unit makes ShowTemp see the mismatch between fahrenheit_ and the checked
        // button, so it reloads the unit and redraws.
        AUF_Registry::SaveValue(kUnitsSetting, unit);
        if (sensor_) ShowTemp();
    });
}

}  // namespace qel
