// A hazer that takes its time: it heats up, keeps a long service log, and always has
// something in its queue.
#include "fixtures.h"

namespace qelsim {

namespace pid = rdm::pid;

namespace {

// Manufacturer-specific PIDs, 0x8000 and above in E1.20; they are answered from
// manufacturerParameters rather than from the standard switch.
constexpr uint16_t kFluidCheck = 0x8101;
constexpr uint16_t kServiceLog = 0x8102;
constexpr uint16_t kFactoryCalibration = 0x8103;
constexpr int kLowFluidReports = 28;  // more than one answer holds

// Appends numbered entries until the text reaches 600 characters. Entries 1 to 9 are 46 characters
// each and later ones 47, so 13 entries give 602.
std::string ServiceLog() {
    std::string log;
    for (int i = 1; log.size() < 600; ++i) {
        log += "#" + std::to_string(i) + " pump serviced, heater ok, fluid topped up. ";
    }
    return log;
}

}  // namespace

std::shared_ptr<VirtualDevice> MakeHazer(rdm::Uid uid, SharedTime time) {
    DeviceModel m;
    m.modelId = 0x0A01;
    m.category = 0x0401;  // atmospheric effect
    m.softwareVersionId = 0x00000207;
    m.softwareVersionLabel = "Mistral 2.7";
    m.modelDescription = "Mistral Hazer";
    m.manufacturerLabel = "Lumenwerk Prototypes";
    m.label = "Upstage haze";
    m.productDetails = {0x0302};  // water-based fogger
    m.personalities = {{"Output and fan", {{0, 0x0001, 0, "Output"}, {0, 0x0503, 0, "Fan"}}}};
    // Address 500 with the two-slot footprint uses slots 500 and 501.
    m.startAddress = 500;
    VirtualSensor fluid;
    fluid.type = 0x09;  // volume
    fluid.unit = 14;    // cubic metres
    fluid.prefix = 3;   // milli: litres
    fluid.rangeMin = 0;
    fluid.rangeMax = 5000;
    fluid.normalMin = 500;
    fluid.normalMax = 5000;
    fluid.description = "Fluid";
    fluid.base = 1800;
    fluid.swing = 40;
    fluid.periodSeconds = 600;
    // The pump and heater report in the units and prefixes a service engineer reads off
    // their own meters.
    VirtualSensor supply;
    supply.type = 0x01;  // voltage
    supply.unit = 2;     // DC volts
    supply.prefix = 3;   // milli
    supply.rangeMin = 0;
    supply.rangeMax = 30000;
    supply.normalMin = 22000;
    supply.normalMax = 26000;
    supply.lowHighSupported = true;
    supply.description = "Pump Supply";
    supply.base = 24000;
    supply.swing = 300;
    supply.periodSeconds = 50;
    // The copy keeps type, unit, lowHighSupported and the 50 s period from supply; only prefix,
    // ranges, description, base and swing are replaced.
    VirtualSensor sense = supply;
    sense.prefix = 4;  // 10^-4 V: tenths of millivolts
    sense.rangeMin = 0;
    sense.rangeMax = 2000;
    sense.normalMin = 100;
    sense.normalMax = 1500;
    sense.description = "Flow Sense";
    sense.base = 125;
    sense.swing = 10;
    VirtualSensor heater;
    heater.type = 0x05;  // power
    heater.unit = 10;    // watts
    heater.prefix = 20;  // 10^4
    heater.rangeMin = 0;
    heater.rangeMax = 20;
    heater.normalMin = 0;
    heater.normalMax = 15;
    heater.recordSupported = true;
    heater.description = "Heater Power";
    heater.base = 7;
    heater.swing = 0;
    VirtualSensor element;
    element.type = 0x04;  // resistance
    element.unit = 9;     // ohms
    element.prefix = 5;   // 10^-5
    element.rangeMin = 0;
    element.rangeMax = 32000;
    element.normalMin = 1500;
    element.normalMax = 2500;
    element.description = "Heater Element";
    element.base = 1980;
    element.swing = 0;
    m.sensors = {fluid, supply, sense, heater, element};
    m.deviceHours = 812;

    ManufacturerParameter check;
    check.description = "Fluid Level Check";
    // GET only, so a SET answers UNSUPPORTED_COMMAND_CLASS from the class check in Manufacturer.
    check.commandClass = rdm::kPidGet;
    check.dataType = 0x05;  // unsigned word
    check.value = {0x07, 0x08};
    ManufacturerParameter log;
    log.description = "Service Log";
    log.commandClass = rdm::kPidGet;
    log.dataType = 0x02;
    // ServiceLog() gives 602 characters, more than the 231 data bytes one E1.20 response can
    // carry.
    PutText(log.value, ServiceLog());
    ManufacturerParameter calibration;
    calibration.description = "Factory Calibration";
    calibration.pdlSize = 2;
    calibration.dataType = 0x05;
    calibration.value = {0x01, 0x2C};
    // commandClass stays at 3, so a SET passes the class check and reaches this behaviour, which
    // refuses it with WRITE_PROTECT; GET answers the two stored bytes.
    calibration.behaviour = [](bool set, const Bytes&, Bytes& value) {
        return set ? ParamAnswer::Nack(rdm::kNrWriteProtect) : ParamAnswer::Ack(value);
    };
    m.manufacturerParameters = {
        {kFluidCheck, check}, {kServiceLog, log}, {kFactoryCalibration, calibration}};
    // Waits in tenths of a second: DEVICE_LABEL answers after 0.5 s and the fluid check after 1.5
    // s.
    m.delayedParameters = {{pid::kDeviceLabel, 5}, {kFluidCheck, 15}};
    // The manufacturer PIDs are not in this set, so SUPPORTED_PARAMETERS does not list them;
    // HandleParameter still answers them through manufacturerParameters.
    m.pids = {pid::kDeviceModelDescription,
              pid::kManufacturerLabel,
              pid::kDeviceLabel,
              pid::kProductDetailIdList,
              pid::kSensorDefinition,
              pid::kSensorValue,
              pid::kStatusMessages,
              pid::kQueuedMessage,
              pid::kClearStatusId,
              pid::kDeviceHours,
              pid::kResetDevice};
    AddRequiredParameters(m);
    auto hazer = std::make_shared<VirtualDevice>(uid, std::move(m), std::vector<DeviceModel>{},
                                                 std::move(time));
    // Three parameters are queued at construction, so QUEUED_MESSAGE has answers before any
    // request has changed anything.
    hazer->QueueParameter(0, pid::kDmxStartAddress);
    hazer->QueueParameter(0, pid::kDeviceHours);
    hazer->QueueParameter(0, pid::kDeviceModelDescription);
    // 28 identical advisories at 9 bytes per E1.20 status message come to 252 bytes, more than the
    // 231 one response holds, so STATUS_MESSAGES needs a second answer to drain them.
    for (int i = 0; i < kLowFluidReports; ++i) {
        hazer->RaiseStatus({0, rdm::kStatusAdvisory, 0x0052, 0x0001, 0});  // low fluid
    }
    return hazer;
}

}  // namespace qelsim
