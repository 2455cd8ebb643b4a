// qel sensors, qel status: a fixture's sensors scaled to their units, and its status
// messages with their texts filled, through the sensor and status-message model.
#include "Commands.h"
#include "Interrupt.h"
#include "Output.h"
#include "RdmLine.h"
#include "Unit.h"

#include "rdm/RDM_Call.h"
#include "rdm/RDM_Status.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/StatusText.h"
#include "tools/RDM_Sensor.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <thread>

namespace qel::cli {
namespace {

// The sensor view's refresh.
constexpr auto kSensorRefresh = std::chrono::milliseconds(1000);
// STATUS_MESSAGES asks for every message down to this type: advisories, warnings, errors.
constexpr int kStatusAdvisory = 2;

// The resolved fixture and the sub-device asked for, where 0 is the root.
struct Opened {
    Fixture fixture;
    int sub = 0;
};

// DEVICE and its sub-device `sub`, with the parameters of `paramsOf` (the sub-device
// itself, or its root) in `holder`.
Opened Open(Unit& unit, RdmLine& line, const QString& device, int sub, RDM_SubDev& holder,
            int paramsOf) {
    // Resolving may run discovery. read then fetches DEVICE_INFO, whose sub-device count bounds
    // sub, so sub 0 always passes.
    Opened o{line.read(line.resolve(device)), sub};
    const QString where =
        QStringLiteral("fixture %1 (%2)").arg(o.fixture.index).arg(UidText(o.fixture.uid));
    if (sub > o.fixture.info.subDeviceCount()) {
        Failed(QStringLiteral("%1 has no sub-device %2").arg(where).arg(sub));
    }
    // A failure inside call and a false result from Initialise both end the command with the same
    // message.
    if (!unit.call(QStringLiteral("cannot read the parameters of ") + where,
                   [&] { return holder.Initialise(o.fixture.index, paramsOf); })) {
        Failed(QStringLiteral("cannot read the parameters of ") + where);
    }
    return o;
}

// One JSON object per sensor, holding each reading, limit and range the sensor object reports.
QJsonObject SensorJson(const RDM_Sensor& s) {
    return QJsonObject{{"number", s.Number()},       {"description", s.Description()},
                       {"type", s.TypeName()},       {"unit", s.UnitName()},
                       {"value", s.ValueNow()},      {"lowest", s.ValueMin()},
                       {"highest", s.ValueMax()},    {"recorded", s.ValueRec()},
                       {"normal_min", s.LimitMin()}, {"normal_max", s.LimitMax()},
                       {"range_min", s.RangeMin()},  {"range_max", s.RangeMax()}};
}

// Fixed widths keep the columns lined up. A negative width pads on the right, e.g. the description
// is left-aligned in 20 characters.
QString SensorLine(const RDM_Sensor& s) {
    return QStringLiteral("%1  %2 %3 %4  (normal %5 to %6, %7)")
        .arg(s.Number(), 3)
        .arg(s.Description(), -20)
        .arg(s.Str(s.ValueNow()), 10)
        .arg(s.UnitName(), -8)
        .arg(s.Str(s.LimitMin()), s.Str(s.LimitMax()), s.TypeName());
}

}  // namespace

int RunSensors(Context& context, Args& args) {
    // --sub takes 0 to 512 and is 0 when absent.
    const int sub = args.number(QStringLiteral("--sub"), 0, 512).value_or(0);
    const bool watch = args.flag(QStringLiteral("--watch"));
    const QStringList operands = args.operands();
    if (operands.size() != 1) UsageError(QStringLiteral("sensors takes one DEVICE"));
    Unit unit(context.ui, QStringLiteral("sensors"));
    unit.open(context.options.port);
    RdmLine line(unit);
    RDM_SubDev holder;
    // Sensors are read from the sub-device's own parameters, not its root's.
    const Opened o = Open(unit, line, operands[0], sub, holder, sub);
    const int count = holder.SENSOR_COUNT();
    if (count == 0) Failed(QStringLiteral("fixture %1 has no sensors").arg(o.fixture.index));
    std::vector<RDM_Sensor*> sensors;
    // Sensor items are fetched by the numbers 1 to count.
    for (int i = 1; i <= count; ++i) {
        sensors.push_back(unit.call(QStringLiteral("cannot read sensor %1").arg(i - 1),
                                    [&] { return holder.SensorItem(i); }));
    }
    const bool json = context.options.json;
    QJsonArray all;
    for (const RDM_Sensor* s : sensors) {
        if (json) {
            all.append(SensorJson(*s));
        } else {
            PrintLine(SensorLine(*s));
        }
    }
    if (!watch) {
        if (json) PrintJson(all);
        return kExitOk;
    }
    // Watching: the sensors once, then each reading that changes, until Ctrl-C.
    if (json) PrintJsonLine(all);
    InterruptWatch interrupt;
    while (!interrupt.interrupted()) {
        std::this_thread::sleep_for(kSensorRefresh);
        for (RDM_Sensor* s : sensors) {
            const bool changed = unit.call(QStringLiteral("cannot read sensor %1").arg(s->Number()),
                                           [s] { return s->Update(false); });
            // After Ctrl-C the round still finishes its reads but prints nothing more, and the
            // loop then ends.
            if (!changed || interrupt.interrupted()) continue;
            json ? PrintJsonLine(SensorJson(*s)) : PrintLine(SensorLine(*s));
        }
    }
    return kExitOk;
}

int RunStatus(Context& context, Args& args) {
    const int sub = args.number(QStringLiteral("--sub"), 0, 512).value_or(0);
    const QStringList operands = args.operands();
    if (operands.size() != 1) UsageError(QStringLiteral("status takes one DEVICE"));
    Unit unit(context.ui, QStringLiteral("status"));
    unit.open(context.options.port);
    RdmLine line(unit);
    // A sub-device's messages come through its root, marked with the sub-device.
    RDM_SubDev holder;
    const Opened o = Open(unit, line, operands[0], sub, holder, 0);
    // A null item means the root's parameters do not include STATUS_MESSAGES.
    RDM_Call* messages = holder.ItemPID(Rdm::Pid::StatusMessages);
    if (messages == nullptr) {
        Failed(QStringLiteral("fixture %1 does not report status messages").arg(o.fixture.index));
    }
    const QByteArray data = unit.call(QStringLiteral("cannot read the status messages"), [&] {
        return messages->GetValue(Rdm::Value::Byte(kStatusAdvisory)).toBytes();
    });
    // The reply is split into one record per message before each record is decoded.
    const std::vector<QByteArray> records =
        unit.call(QStringLiteral("cannot read the status messages"),
                  [&] { return SplitStatusRecords(data, QStringLiteral("Status Messages")); });
    QJsonArray json;
    int shown = 0;
    for (const QByteArray& record : records) {
        RDM_Status status;
        unit.call(QStringLiteral("cannot read a status message"),
                  [&] { status.Initialise(record, &holder); });
        // With --sub, records of other sub-devices, the root's own included, are skipped; e.g.
        // --sub 2 keeps only those with SubRef 2.
        if (sub != 0 && status.SubRef() != sub) continue;
        ++shown;
        if (context.options.json) {
            json.append(QJsonObject{{"sub_device", status.SubRef()},
                                    {"type", status.StatusTxt()},
                                    {"id", status.MsgID()},
                                    {"message", status.Message()}});
        } else {
            PrintLine(QStringLiteral("%1  %2  %3")
                          .arg(status.StatusTxt(), -13)
                          .arg(status.MsgID())
                          .arg(status.Message()));
        }
    }
    if (context.options.json) {
        PrintJson(json);
    } else if (shown == 0) {
        PrintLine(QStringLiteral("no status messages"));
    }
    return kExitOk;
}

}  // namespace qel::cli
