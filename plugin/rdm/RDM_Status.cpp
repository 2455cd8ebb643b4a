/*
 * Turns one STATUS_MESSAGES record into display texts. Initialise parses the record, then fills
 * the message template through FillStatusText. The template comes from the standard's table or,
 * failing that, from the sub-device's STATUS_ID_DESCRIPTION. Sensor and slot placeholders are
 * resolved by callbacks that query the sub-device or the slot table while the text is built.
 */
#include "rdm/RDM_Status.h"

#include "core/ErrHandler.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Slot.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/RdmCodec.h"
#include "tools/RDM_Sensor.h"

namespace qel {

using namespace ErrTrap;
namespace Pid = Rdm::Pid;

namespace {

QString Hex4(uint16_t value) {
    // The whole string is upper-cased after formatting, so 0xab gives "$00AB".
    return QStringLiteral("$%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The highest E1.20 sensor number; 0xFF stands for all sensors.
constexpr uint16_t kLastSensorNumber = 0xFE;

}  // namespace

RDM_Status::RDM_Status(QObject* parent) : QObject(parent) {}

QString RDM_Status::StatusTxt() const {
    return QString::number(record_.type) + QStringLiteral(" - ") + StatusTypeText(record_.type);
}

QString RDM_Status::MsgID() const {
    return Hex4(record_.id);
}

QString RDM_Status::Value1() const {
    return Hex4(record_.value1);
}

QString RDM_Status::Value2() const {
    return Hex4(record_.value2);
}

QString RDM_Status::MessageText(RDM_SubDev* subDev) const {
    const int32_t key = StatusMessageKey(record_.id);
    // The standard's table wins, and the device is asked only for keys it lacks.
    if (const auto text = StatusTableText(key)) return *text;
    RDM_Call* describe = subDev != nullptr ? subDev->ItemPID(Pid::StatusIdDescription) : nullptr;
    if (describe == nullptr) return {};
    // The message key is the Integer parameter of the STATUS_ID_DESCRIPTION GET.
    const Rdm::Value answer = describe->GetValue(Rdm::Value::Integer(key));
    // Void: the call failed locally and said so; the message stays without a text.
    return answer.isVoid() ? QString() : Rdm::DeviceText(answer.toBytes());
}

QString RDM_Status::SensorDescription(RDM_SubDev* subDev, uint16_t number) {
    // A value no sensor can have, or a sub-device without sensors, shows as the number.
    if (number > kLastSensorNumber || subDev == nullptr ||
        !subDev->HasCall(Pid::SensorDefinition)) {
        return QString::number(number);
    }
    RDM_Sensor sensor;
    // RDM_Sensor is given number + 1, so sensor 0 is initialised as 1.
    sensor.Initialise(subDev, number + 1);
    return sensor.Description();
}

void RDM_Status::Initialise(const QByteArray& record, RDM_SubDev* subDev) {
    Handler h{QStringLiteral("RDM_Status.Initialise")};
    h.run([&] {
        record_ = ParseStatusRecord(record, QStringLiteral("Status Message"));
        StatusPlaceholders sources;
        // Captures subDev by reference and is called only inside FillStatusText during this run,
        // which is why subDev must outlive Initialise.
        sources.sensorDescription = [&](uint16_t number) {
            return SensorDescription(subDev, number);
        };
        sources.slotDescription = [](uint16_t id) {
            RDM_Slot slot;
            slot.Initialise(id);
            return slot.Description();
        };
        // With no text from the table or the device, the template is empty.
        message_ = FillStatusText(MessageText(subDev), record_.value1, record_.value2, sources);
    });
}

}  // namespace qel
