// The sensors of a fixture: pick one and read it on a thermometer (temperatures), a dial
// (voltages and currents) or a plain table (anything else). The values can be read once
// or every second, the lowest/highest/recorded values reset, and the present value
// recorded by the fixture.
#pragma once

#include "tools/ToolView.h"

#include <array>
#include <cstdint>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qel {

class AngularGauge;
class CFG_Ranges;
class HCF_Combo;
class LinearGauge;
class RDM_Sensor;

class Device_Sensor : public ToolView {
    Q_OBJECT
  public:
    inline static const QString kName = QStringLiteral("Device_Sensor");
    // The stored temperature unit: 0 Celsius, 1 Fahrenheit.
    inline static const QString kUnitsSetting = kName + QStringLiteral("_\u00B0Units");

    explicit Device_Sensor(QWidget* parent = nullptr);
    ~Device_Sensor() override;

  protected:
    void Initialise() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    enum Panel { Undef = 1, Temp, Gauge };
    static Panel PanelOf(int type);

    QGroupBox* BuildUndef();
    QGroupBox* BuildTemp();
    QGroupBox* BuildGauge();

    void SelectSensor(int32_t index);
    void Refresh();
    // Shows the panel of the sensor's type: set up when it was hidden, values always.
    void ShowPanel();
    void ShowUndef();
    void ShowTemp();
    void ShowGauge();
    void UpdateClick(bool start);
    void ResetClick();
    void RecordClick();
    void TempOptionClick(int unit);
    CFG_Ranges& Scale();
    double Shown(double celsius) const;

    QLabel* model_;
    QLabel* deviceLabel_;
    HCF_Combo* selectSensor_;
    std::array<QGroupBox*, 4> frames_{};         // 1..3
    std::array<QLabel*, 9> undefValue_{};        // 1..8
    std::array<QLabel*, 8> tempValue_{};         // 3..7
    std::array<QLabel*, 8> gaugeValue_{};        // 3..7
    std::array<QRadioButton*, 2> tempOption_{};  // 0 Celsius, 1 Fahrenheit
    QLabel* tempNow_;
    QLabel* gaugeNow_;
    LinearGauge* gaugeTemp_;
    AngularGauge* gaugeDial_;
    std::array<QPushButton*, 2> buttonUpdate_{};  // 0 stop, 1 start
    QPushButton* buttonReset_;
    QPushButton* buttonRecord_;
    QTimer* timerUpdate_;

    RDM_Sensor* sensor_ = nullptr;
    std::unique_ptr<CFG_Ranges> scale_;
    bool ready_ = false;
    bool resetRequested_ = false;
    bool fahrenheit_ = false;
};

}  // namespace qel
