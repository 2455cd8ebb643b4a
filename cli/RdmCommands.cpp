// The RDM commands: discover, pids, get, set, identify, patch. Each works through the
// RDM model (catalogue, codec, sub-devices and their parameter calls).
#include "Commands.h"
#include "Output.h"
#include "RdmLine.h"
#include "Unit.h"

#include "rdm/RDM_Call.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/RdmCodec.h"
#include "rdm/RdmValue.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace qel::cli {
namespace {

using Rdm::Direction;
using Rdm::ValueType;

// Upper bound accepted for --sub; OpenTarget checks the number again against the sub-devices the
// fixture reports.
constexpr int kMaxSubDevice = 512;

QString Describe(const Fixture& f) {
    return QStringLiteral("fixture %1 (%2)").arg(f.index).arg(UidText(f.uid));
}

// Shared by discover and, with last_slot and notes added, by patch, so both JSON outputs carry the
// same fixture fields.
QJsonObject FixtureJson(const Fixture& f) {
    return QJsonObject{{"index", f.index},
                       {"uid", UidText(f.uid)},
                       {"manufacturer", f.manufacturer},
                       {"model", f.model},
                       {"label", f.label},
                       {"start_address", f.info.dmx512StartAddress()},
                       {"footprint", f.info.dmx512Footprint()},
                       {"personality", f.info.personalityUsed()},
                       {"personality_count", f.info.personalityCount()},
                       {"sub_devices", f.info.subDeviceCount()}};
}

// A PID by number (decimal, 0x or $ hexadecimal), catalogue name (any case) or, for a
// manufacturer PID, the description the fixture gives it.
int32_t ParsePid(const QString& text, const RDM_SubDev* sub) {
    const QString t = text.trimmed();
    bool ok = false;
    int32_t pid = -1;
    // Numeric forms are tried first: "0x60", "$60" and "96" all give PID 96, and a name made only
    // of digits is always read as a number.
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        pid = t.mid(2).toInt(&ok, 16);
    } else if (t.startsWith(QLatin1Char('$'))) {
        pid = t.mid(1).toInt(&ok, 16);
    } else {
        pid = t.toInt(&ok, 10);
    }
    if (ok) {
        // A number outside 16 bits is a usage error rather than a name to look up, e.g. "0x10000".
        if (pid < 0 || pid > 0xFFFF) UsageError(QStringLiteral("PID %1 is not 0 to 0xFFFF").arg(t));
        return pid;
    }
    // Catalogue names match case-insensitively and the first matching row wins.
    for (const Rdm::Row* r = Rdm::CatalogueBegin(); r != Rdm::CatalogueEnd(); ++r) {
        if (t.compare(QLatin1String(r->name), Qt::CaseInsensitive) == 0) return r->pid;
    }
    // Manufacturer descriptions are searched only when a sub-device is given, and only among its
    // manufacturer-specific calls, which ItemSeq numbers from 1.
    if (sub != nullptr) {
        for (int i = 1; i <= sub->CallCount(); ++i) {
            const RDM_Call* call = sub->ItemSeq(i);
            if (call->ManSpec() && t.compare(call->Description(), Qt::CaseInsensitive) == 0) {
                return call->PID();
            }
        }
    }
    UsageError(
        QStringLiteral("unknown PID \"%1\" (qel pids DEVICE lists what a fixture has)").arg(t));
}

// VALUE typed as the parameter takes it.
Rdm::Value ParseValue(const QString& text, ValueType type) {
    // Accepts decimal or 0x hexadecimal (not $, unlike PIDs) and reads 64 bits, so a value beyond
    // the type's range is caught before the cast: for a Byte, "0x100" (256) fails while "0xFF"
    // gives 255.
    auto number = [&](int minimum, int maximum) {
        bool ok = false;
        const qlonglong v = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                                ? text.mid(2).toLongLong(&ok, 16)
                                : text.toLongLong(&ok, 10);
        if (!ok || v < minimum || v > maximum) {
            UsageError(QStringLiteral("VALUE \"%1\" is not of type %2 (%3 to %4)")
                           .arg(text, Rdm::TypeName(type))
                           .arg(minimum)
                           .arg(maximum));
        }
        return static_cast<int32_t>(v);
    };
    switch (type) {
        case ValueType::Byte:
            return Rdm::Value::Byte(number(0, 255));
        case ValueType::Integer:
            return Rdm::Value::Integer(number(-32768, 32767));
        case ValueType::Long:
            // Long spans the full 32-bit range; only input past it, such as "2147483648", fails.
            return Rdm::Value::Long(number(INT32_MIN, INT32_MAX));
        case ValueType::String:
            return Rdm::Value::String(text.toLatin1());
        case ValueType::Boolean: {
            const QString t = text.toLower();
            // Words match after lowering case, so "ON" and "Yes" both count as true.
            if (t == "on" || t == "true" || t == "yes" || t == "1")
                return Rdm::Value::Boolean(true);
            if (t == "off" || t == "false" || t == "no" || t == "0")
                return Rdm::Value::Boolean(false);
            UsageError(QStringLiteral("VALUE \"%1\" is not on or off").arg(text));
        }
        case ValueType::Date: {
            // Only ISO 8601 text parses; an invalid date ends the command before anything is sent.
            const QDateTime d = QDateTime::fromString(text, Qt::ISODate);
            if (!d.isValid())
                UsageError(
                    QStringLiteral("VALUE \"%1\" is not a date (YYYY-MM-DDTHH:MM:SS)").arg(text));
            return Rdm::Value::Date(d);
        }
        case ValueType::Void:
            UsageError(QStringLiteral("this parameter takes no VALUE"));
        case ValueType::Unnamed:
            break;
    }
    // Unnamed parameters break out of the switch to this error.
    UsageError(QStringLiteral("this parameter cannot be given a VALUE here"));
}

// Text as such; parameter data that is not text (the structured answers the model keeps
// raw, a manufacturer parameter's bytes) in hexadecimal, so that no byte is lost.
QString DataText(QByteArray bytes) {
    // Trailing zero bytes are padding and are cut first, so "AB\0\0" prints as AB; an all-zero
    // buffer becomes empty text.
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    bytes.truncate(end);
    // Printable Latin-1 only: 0x20 to 0x7E and 0xA0 up. One control byte anywhere turns the whole
    // value to hex, e.g. bytes 01 41 print as "01 41".
    const bool text = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 0x20 && u < 0x7F) || u >= 0xA0;
    });
    return text ? QString::fromLatin1(bytes) : QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Numeric types become JSON numbers; Void and Unnamed break out to null, which ValueText shows as
// "(no data)".
QJsonValue ValueJson(const Rdm::Value& v) {
    switch (v.type()) {
        case ValueType::Byte:
        case ValueType::Integer:
        case ValueType::Long:
            return v.toInt();
        case ValueType::Boolean:
            return v.toBool();
        case ValueType::String:
            return DataText(v.toBytes());
        case ValueType::Date:
            return v.toDate().toString(Qt::ISODate);
        case ValueType::Void:
        case ValueType::Unnamed:
            break;
    }
    return QJsonValue::Null;
}

QString ValueText(const Rdm::Value& v) {
    const QJsonValue j = ValueJson(v);
    // Derived from the JSON form so plain and --json output agree: booleans read on/off, numbers
    // print as integers.
    if (j.isBool()) return j.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    if (j.isDouble()) return QString::number(j.toInt());
    if (j.isNull()) return QStringLiteral("(no data)");
    return j.toString();
}

// subDevice points at the holder the caller owns, so a Target is only usable while that RDM_SubDev
// lives.
struct Target {
    Fixture fixture;
    int sub = 0;
    RDM_SubDev* subDevice = nullptr;
};

// DEVICE, its sub-device (--sub) and the parameters that sub-device has.
Target OpenTarget(Unit& unit, RdmLine& line, const QString& device, int sub, RDM_SubDev& holder) {
    Target t;
    t.fixture = line.read(line.resolve(device));
    // Checked before any parameter is read: --sub 3 on a fixture with 2 sub-devices fails, naming
    // both numbers.
    if (sub > t.fixture.info.subDeviceCount()) {
        Failed(QStringLiteral("%1 has no sub-device %2 (it has %3)")
                   .arg(Describe(t.fixture))
                   .arg(sub)
                   .arg(t.fixture.info.subDeviceCount()));
    }
    t.sub = sub;
    // Initialise runs through unit.call; a thrown failure and a false result both end the command
    // with the same text.
    const bool built =
        unit.call(QStringLiteral("cannot read the parameters of %1").arg(Describe(t.fixture)),
                  [&] { return holder.Initialise(t.fixture.index, sub); });
    if (!built) Failed(QStringLiteral("cannot read the parameters of %1").arg(Describe(t.fixture)));
    t.subDevice = &holder;
    return t;
}

// The parameter call for `pidText`, with the VALUE checked against what it takes before
// anything is sent.
std::pair<RDM_Call*, std::optional<Rdm::Value>> Prepare(const Target& t, const QString& pidText,
                                                        const std::optional<QString>& valueText,
                                                        Direction direction) {
    // The sub-device is passed so that manufacturer PIDs can also be named by their description.
    const int32_t pid = ParsePid(pidText, t.subDevice);
    RDM_Call* call = t.subDevice->ItemPID(pid);
    // With --sub 0 the messages name the fixture alone.
    const QString where = t.sub == 0
                              ? Describe(t.fixture)
                              : Describe(t.fixture) + QStringLiteral(" sub-device %1").arg(t.sub);
    // The failure names the PID by catalogue description and hex number, since the fixture has no
    // call to describe it.
    if (call == nullptr) {
        Failed(QStringLiteral("%1 does not support %2 (%3)")
                   .arg(where, Rdm::Lookup(pid).description, Rdm::PidHex(pid)));
    }
    const Rdm::Conversion c = Rdm::ConversionOf(pid, direction);
    std::optional<Rdm::Value> value;
    // A VALUE for a parameter that takes none is a usage error, unless the conversion is marked
    // refused; then ParseValue and Rdm::Prepare judge it.
    if (valueText && c.parameter == ValueType::Void && !c.refused) {
        UsageError(call->Description() + (direction == Direction::Get
                                              ? QStringLiteral(" takes no VALUE in a GET")
                                              : QStringLiteral(" takes no VALUE")));
    }
    if (valueText) {
        value = ParseValue(*valueText, c.parameter);
    } else if (call->ManSpec() && direction == Direction::Get) {
        // The model passes a manufacturer parameter's data as it is; a GET without a
        // VALUE sends none.
        value = Rdm::Value::String({});
    }
    // Rdm::Prepare runs before any exchange with the fixture; a PluginError from it is reported as
    // a usage error, so the command ends before the GET or SET.
    try {
        Rdm::Prepare(direction, pid, call->Description(), value);
    } catch (const PluginError& e) {
        UsageError(call->Description() + QStringLiteral(": ") + DescribeError(e));
    }
    return {call, value};
}

int SubOption(Args& args) {
    // --sub is optional and defaults to 0; the range 0 to 512 is handed to Args::number.
    return args.number(QStringLiteral("--sub"), 0, kMaxSubDevice).value_or(0);
}

}  // namespace

int RunDiscover(Context& context, Args& args) {
    if (!args.operands().isEmpty()) UsageError(QStringLiteral("discover takes no operands"));
    Unit unit(context.ui, QStringLiteral("discover"));
    unit.open(context.options.port);
    RdmLine line(unit);
    // discover returns how many fixtures it found; each is then read by its 1-based index.
    const int n = line.discover();
    QJsonArray json;
    if (!context.options.json) {
        // Header widths repeat those of the rows below; negative widths left-align the text
        // columns.
        PrintLine(QStringLiteral("%1  %2  %3 %4 %5 %6 %7 %8  %9")
                      .arg(QStringLiteral("#"), 3)
                      .arg(QStringLiteral("UID"), -13)
                      .arg(QStringLiteral("start"), 5)
                      .arg(QStringLiteral("foot"), 4)
                      .arg(QStringLiteral("pers"), 5)
                      .arg(QStringLiteral("subs"), 4)
                      .arg(QStringLiteral("manufacturer"), -20)
                      .arg(QStringLiteral("model"), -24)
                      .arg(QStringLiteral("label")));
    }
    for (int i = 1; i <= n; ++i) {
        const Fixture f = line.read(i);
        if (context.options.json) {
            json.append(FixtureJson(f));
            continue;
        }
        PrintLine(QStringLiteral("%1  %2  %3 %4 %5 %6 %7 %8  %9")
                      .arg(f.index, 3)
                      .arg(UidText(f.uid), -13)
                      .arg(f.info.dmx512StartAddress(), 5)
                      .arg(f.info.dmx512Footprint(), 4)
                      .arg(QStringLiteral("%1/%2")
                               .arg(f.info.personalityUsed())
                               .arg(f.info.personalityCount()),
                           5)
                      .arg(f.info.subDeviceCount(), 4)
                      .arg(f.manufacturer, -20)
                      .arg(f.model, -24)
                      .arg(f.label));
    }
    // In JSON the array is printed once, after every fixture is read, as one indented document.
    if (context.options.json) PrintJson(json);
    return kExitOk;
}

int RunPids(Context& context, Args& args) {
    const int sub = SubOption(args);
    const QStringList operands = args.operands();
    if (operands.size() != 1) UsageError(QStringLiteral("pids takes one DEVICE"));
    Unit unit(context.ui, QStringLiteral("pids"));
    unit.open(context.options.port);
    RdmLine line(unit);
    RDM_SubDev holder;
    const Target t = OpenTarget(unit, line, operands[0], sub, holder);
    QJsonArray json;
    for (int i = 1; i <= t.subDevice->CallCount(); ++i) {
        const RDM_Call* call = t.subDevice->ItemSeq(i);
        const bool setable = call->Setable();
        if (context.options.json) {
            json.append(QJsonObject{{"pid", static_cast<int>(call->PID())},
                                    {"name", call->Description()},
                                    {"set", setable},
                                    {"manufacturer", call->ManSpec()}});
        } else {
            PrintLine(QStringLiteral("%1  %2  %3")
                          .arg(Rdm::PidHex(call->PID()))
                          .arg(setable ? QStringLiteral("get/set") : QStringLiteral("get    "))
                          .arg(call->Description()));
        }
    }
    if (context.options.json) PrintJson(json);
    return kExitOk;
}

int RunGet(Context& context, Args& args) {
    const int sub = SubOption(args);
    const QStringList operands = args.operands();
    if (operands.size() < 2 || operands.size() > 3)
        UsageError(QStringLiteral("give DEVICE PID [VALUE]"));
    Unit unit(context.ui, QStringLiteral("get"));
    unit.open(context.options.port);
    RdmLine line(unit);
    RDM_SubDev holder;
    const Target t = OpenTarget(unit, line, operands[0], sub, holder);
    const auto [call, value] =
        Prepare(t, operands[1], operands.size() > 2 ? std::optional(operands[2]) : std::nullopt,
                Direction::Get);
    const Rdm::Value result =
        unit.exchange(QStringLiteral("GET %1 of %2").arg(call->Description(), Describe(t.fixture)),
                      [&, c = call, v = value] { return c->GetValue(v); });
    if (context.options.json) {
        PrintJson(QJsonObject{{"device", t.fixture.index},
                              {"uid", UidText(t.fixture.uid)},
                              {"sub", t.sub},
                              {"pid", static_cast<int>(call->PID())},
                              {"name", call->Description()},
                              {"type", result.typeName()},
                              {"value", ValueJson(result)}});
    } else {
        // Plain output is the bare value alone, so a script can take it as it is.
        PrintLine(ValueText(result));
    }
    return kExitOk;
}

int RunSet(Context& context, Args& args) {
    const int sub = SubOption(args);
    // With --broadcast the SET goes to every fixture, yet DEVICE is still opened to find the
    // parameter call and check the VALUE.
    const bool broadcast = args.flag(QStringLiteral("--broadcast"));
    const QStringList operands = args.operands();
    if (operands.size() != 3) UsageError(QStringLiteral("give DEVICE PID VALUE"));
    Unit unit(context.ui, QStringLiteral("set"));
    unit.open(context.options.port);
    RdmLine line(unit);
    RDM_SubDev holder;
    const Target t = OpenTarget(unit, line, operands[0], sub, holder);
    const auto [call, value] = Prepare(t, operands[1], operands[2], Direction::Set);
    QString target = broadcast ? QStringLiteral("every fixture") : Describe(t.fixture);
    if (t.sub != 0) target += QStringLiteral(" sub-device %1").arg(t.sub);
    unit.exchange(QStringLiteral("SET %1 of %2").arg(call->Description(), target),
                  [&, c = call, v = value] { return c->SetValue(v, broadcast); });
    // Echoes VALUE as typed, not as parsed, so "0x10" is reported as 0x10.
    PrintLine(QStringLiteral("%1 of %2 set to %3").arg(call->Description(), target, operands[2]));
    return kExitOk;
}

int RunIdentify(Context& context, Args& args) {
    const QStringList operands = args.operands();
    if (operands.size() != 2) UsageError(QStringLiteral("give DEVICE on|off"));
    // on|off is parsed before the unit is opened, so a bad word fails without any traffic.
    const Rdm::Value on = ParseValue(operands[1], ValueType::Boolean);
    Unit unit(context.ui, QStringLiteral("identify"));
    unit.open(context.options.port);
    RdmLine line(unit);
    const Fixture f = line.read(line.resolve(operands[0]));
    RDM_Call call;
    // The call is built directly for IDENTIFY_DEVICE on sub-device 0, without reading the
    // fixture's parameter list as OpenTarget does.
    call.Initialise(f.index, 0, Rdm::Pid::IdentifyDevice, true);
    unit.exchange(QStringLiteral("cannot set IDENTIFY_DEVICE of %1").arg(Describe(f)),
                  [&] { return call.SetValue(on); });
    PrintLine(QStringLiteral("%1 identify %2").arg(Describe(f), on.toBool() ? "on" : "off"));
    return kExitOk;
}

int RunPatch(Context& context, Args& args) {
    if (!args.operands().isEmpty()) UsageError(QStringLiteral("patch takes no operands"));
    Unit unit(context.ui, QStringLiteral("patch"));
    unit.open(context.options.port);
    RdmLine line(unit);
    const int n = line.count();
    std::vector<Fixture> fixtures;
    for (int i = 1; i <= n; ++i)
        fixtures.push_back(line.read(i));
    // Address order; fixtures without an address last, in discovery order.
    std::stable_sort(fixtures.begin(), fixtures.end(), [](const Fixture& a, const Fixture& b) {
        // Start address 0 means none: when exactly one of the two is 0, the addressed one goes
        // first. Starts 0, 10, 1 sort as 1, 10, 0, and two zeros compare equal so stable_sort
        // keeps discovery order.
        const int x = a.info.dmx512StartAddress(), y = b.info.dmx512StartAddress();
        if ((x == 0) != (y == 0)) return y == 0;
        return x < y;
    });
    // Rows point into `fixtures`, which is not resized after this, so the pointers stay valid.
    struct Row {
        const Fixture* f;
        int last;
        QStringList notes;
    };
    std::vector<Row> rows;
    for (const Fixture& f : fixtures) {
        const int start = f.info.dmx512StartAddress(), footprint = f.info.dmx512Footprint();
        // last is the final slot used: start 500 with footprint 16 gives 515 and the note "runs
        // past slot 512"; a missing start or footprint gives 0.
        Row r{&f, start > 0 && footprint > 0 ? start + footprint - 1 : 0, {}};
        // A footprint with no start address is flagged; a fixture with no footprint uses no slots
        // and gets no such note.
        if (footprint > 0 && start == 0) r.notes << QStringLiteral("no address");
        if (r.last > 512) r.notes << QStringLiteral("runs past slot 512");
        rows.push_back(r);
    }
    // Every pair is compared once and both fixtures get a note. Ranges [si, last_i] and [sj,
    // last_j] meet when sj <= last_i and si <= last_j, e.g. slots 1 to 16 and 10 to 20.
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            // Rows with last 0 occupy no known slots and cannot overlap anything.
            if (rows[i].last == 0 || rows[j].last == 0) continue;
            const int si = rows[i].f->info.dmx512StartAddress(),
                      sj = rows[j].f->info.dmx512StartAddress();
            if (sj <= rows[i].last && si <= rows[j].last) {
                rows[i].notes << QStringLiteral("overlaps %1").arg(rows[j].f->index);
                rows[j].notes << QStringLiteral("overlaps %1").arg(rows[i].f->index);
            }
        }
    }
    QJsonArray json;
    if (!context.options.json) {
        PrintLine(QStringLiteral("start  foot  last    #  UID            label / notes"));
    }
    for (const Row& r : rows) {
        const Fixture& f = *r.f;
        if (context.options.json) {
            QJsonObject o = FixtureJson(f);
            o.insert("last_slot", r.last);
            o.insert("notes", QJsonArray::fromStringList(r.notes));
            json.append(o);
            continue;
        }
        // Unaddressed fixtures show "-" in both the start and last columns.
        const QString start = f.info.dmx512StartAddress() > 0
                                  ? QString::number(f.info.dmx512StartAddress())
                                  : QStringLiteral("-");
        const QString last = r.last > 0 ? QString::number(r.last) : QStringLiteral("-");
        QString tail = f.label;
        // Notes follow the label, marked "!! ", with two spaces between only when there is a
        // label.
        if (!r.notes.isEmpty())
            tail += (tail.isEmpty() ? QString() : QStringLiteral("  ")) + QStringLiteral("!! ") +
                    r.notes.join(QStringLiteral(", "));
        PrintLine(QStringLiteral("%1  %2  %3  %4  %5  %6")
                      .arg(start, 5)
                      .arg(f.info.dmx512Footprint(), 4)
                      .arg(last, 4)
                      .arg(f.index, 3)
                      .arg(UidText(f.uid), -13)
                      .arg(tail));
    }
    if (context.options.json) PrintJson(json);
    return kExitOk;
}

}  // namespace qel::cli
