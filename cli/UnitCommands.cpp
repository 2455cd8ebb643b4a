// qel ports, qel info: the units the library sees and the identity of one.
#include "Commands.h"
#include "Output.h"
#include "Unit.h"

#include "core/Client.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qel::cli {

// Lists ports without opening any, so the Unit's destructor has nothing to release; ports() itself
// ends the command when no unit is seen and the library wrote a reason.
int RunPorts(Context& context, Args& args) {
    if (!args.operands().isEmpty()) UsageError(QStringLiteral("ports takes no operands"));
    Unit unit(context.ui, QStringLiteral("ports"));
    const std::vector<PortInfo> list = unit.ports();
    // JSON gives an array of port and name pairs, empty when nothing is seen, while text says so
    // in a line; both exit with success.
    if (context.options.json) {
        QJsonArray array;
        for (const PortInfo& p : list)
            array.append(QJsonObject{{"port", p.index}, {"name", p.name}});
        PrintJson(array);
        return kExitOk;
    }
    if (list.empty()) PrintLine(QStringLiteral("no units found"));
    for (const PortInfo& p : list)
        PrintLine(QStringLiteral("%1  %2").arg(p.index).arg(p.name));
    return kExitOk;
}

// Opens the chosen port, then reads each identity field as its own exchange in a fixed order; the
// first that fails ends the command with its "cannot read" line, before anything is printed.
int RunInfo(Context& context, Args& args) {
    if (!args.operands().isEmpty()) UsageError(QStringLiteral("info takes no operands"));
    Unit unit(context.ui, QStringLiteral("info"));
    unit.open(context.options.port);
    const QString name = unit.call(QStringLiteral("cannot read the unit's name"),
                                   [] { return Client::QEL_GetName(); });
    const int model =
        unit.call(QStringLiteral("cannot read the model"), [] { return Client::QEL_GetModel(); });
    const QString hardware = unit.call(QStringLiteral("cannot read the hardware revision"),
                                       [] { return Client::QEL_GetHardwareRev(); });
    const QString firmware = unit.call(QStringLiteral("cannot read the firmware version"),
                                       [] { return Client::QEL_GetFirmwareRev(); });
    const int32_t build = unit.call(QStringLiteral("cannot read the firmware build"),
                                    [] { return Client::QEL_GetBuild(); });
    const QString serial = unit.call(QStringLiteral("cannot read the serial number"),
                                     [] { return Client::QEL_GetSerial(); });
    const QString uid = UidText(
        unit.call(QStringLiteral("cannot read the UID"), [] { return Client::QEL_GetUID(); }));
    if (context.options.json) {
        // build is widened to qint64 for the JSON value; uid is the text UidText makes of the raw
        // UID.
        PrintJson(QJsonObject{{"port", unit.port().index},
                              {"port_name", unit.port().name},
                              {"name", name},
                              {"model", model},
                              {"hardware", hardware},
                              {"firmware", firmware},
                              {"build", static_cast<qint64>(build)},
                              {"serial", serial},
                              {"uid", uid}});
        return kExitOk;
    }
    // Text labels are padded so every value starts in the same column; firmware and build share
    // one line.
    PrintLine(QStringLiteral("port:      %1 \"%2\"").arg(unit.port().index).arg(unit.port().name));
    PrintLine(QStringLiteral("name:      ") + name);
    PrintLine(QStringLiteral("model:     %1").arg(model));
    PrintLine(QStringLiteral("hardware:  ") + hardware);
    PrintLine(QStringLiteral("firmware:  %1 (build %2)").arg(firmware).arg(build));
    PrintLine(QStringLiteral("serial:    ") + serial);
    PrintLine(QStringLiteral("uid:       ") + uid);
    return kExitOk;
}

}  // namespace qel::cli
