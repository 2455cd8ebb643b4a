// qel timing: the unit's DMX frame timing and RDM response time-out, shown, or set
// within the limits the unit reports.
#include "Commands.h"
#include "Output.h"
#include "Unit.h"

#include "core/Client.h"
#include "core/ErrTrap.h"

#include <QJsonObject>

namespace qel::cli {
namespace {

// One timing value: get takes 1, 2 or 3 for the current value, minimum and maximum (as Read uses
// it), and set writes a new value.
struct Setting {
    const char* option;  // also the name in the listing and the JSON key
    const char* unit;
    int (*get)(int item);
    void (*set)(int value);
};

const Setting kSettings[] = {
    {"rate", "frames/s", Client::QEL_GetFrameRate, Client::QEL_SetFrameRate},
    {"break", "us", Client::QEL_GetBreakTime, Client::QEL_SetBreakTime},
    {"mark", "us", Client::QEL_GetMarkTime, Client::QEL_SetMarkTime},
    {"rdm-timeout", "ms", Client::QEL_GetDelayTime, Client::QEL_SetDelayTime},
};

struct Reading {
    int current, minimum, maximum;
};

// Three separate exchanges, read in the order current, minimum, maximum; a failure in any of them
// ends the command with a line such as "cannot read the break".
Reading Read(Unit& unit, const Setting& s) {
    const QString what = QStringLiteral("cannot read the %1").arg(QLatin1String(s.option));
    return {unit.call(what, [&] { return s.get(1); }), unit.call(what, [&] { return s.get(2); }),
            unit.call(what, [&] { return s.get(3); })};
}

QString Option(const Setting& s) {
    return QStringLiteral("--") + QLatin1String(s.option);
}

}  // namespace

int RunTiming(Context& context, Args& args) {
    // Values are checked against the unit's limits once it is open; here only their form.
    std::vector<std::pair<const Setting*, int>> wanted;
    // Walks kSettings rather than the command line, so wanted holds the settings in table order
    // whatever order the options came in; each value must be 0 to 65535.
    for (const Setting& s : kSettings) {
        if (const std::optional<int> v = args.number(Option(s), 0, 65535))
            wanted.push_back({&s, *v});
    }
    if (!args.operands().isEmpty()) UsageError(QStringLiteral("timing takes no operands"));

    Unit unit(context.ui, QStringLiteral("timing"));
    unit.open(context.options.port);
    // Every value is checked before any is set, so one out of range leaves the unit untouched;
    // e.g. --break 50 against limits 88 to 1000 fails with "the unit takes 88 to 1000 us; nothing
    // was set".
    for (const auto& [s, value] : wanted) {
        const Reading r = Read(unit, *s);
        if (value < r.minimum || value > r.maximum) {
            Failed(
                QStringLiteral("%1 %2 is out of range: the unit takes %3 to %4 %5; nothing was set")
                    .arg(Option(*s))
                    .arg(value)
                    .arg(r.minimum)
                    .arg(r.maximum)
                    .arg(QLatin1String(s->unit)));
        }
    }
    QStringList done;
    for (const auto& [s, value] : wanted) {
        try {
            unit.call(QStringLiteral("cannot set %1 %2").arg(Option(*s)).arg(value),
                      [s, v = value] { s->set(v); });
        } catch (const CliError& e) {
            // On a failed set the line names what already took effect and what was never tried;
            // e.g. wanting rate, break and mark with break failing adds "; set: --rate; not set:
            // --mark".
            QStringList left;
            for (const auto& [other, v] : wanted) {
                if (!done.contains(Option(*other)) && other != s) left << Option(*other);
            }
            QString line = e.line();
            if (!done.isEmpty()) line += QStringLiteral("; set: ") + done.join(QLatin1Char(' '));
            if (!left.isEmpty())
                line += QStringLiteral("; not set: ") + left.join(QLatin1Char(' '));
            Failed(line);
        }
        done << Option(*s);
    }

    QJsonObject json;
    if (!context.options.json) {
        PrintLine(QStringLiteral("%1 %2 %3 %4")
                      .arg(QStringLiteral("setting"), -17)
                      .arg(QStringLiteral("current"), 8)
                      .arg(QStringLiteral("minimum"), 8)
                      .arg(QStringLiteral("maximum"), 8));
    }
    // Every setting is read back after the sets, so the listing shows what the unit now reports,
    // including values not asked for; in text the name is left-aligned in 17 columns and each
    // number right-aligned in 8.
    for (const Setting& s : kSettings) {
        const Reading r = Read(unit, s);
        const QString name = QLatin1String(s.option);
        if (context.options.json) {
            json.insert(name, QJsonObject{{"current", r.current},
                                          {"minimum", r.minimum},
                                          {"maximum", r.maximum},
                                          {"unit", QLatin1String(s.unit)}});
        } else {
            PrintLine(QStringLiteral("%1 %2 %3 %4")
                          .arg(name + QStringLiteral(" (") + QLatin1String(s.unit) + ')', -17)
                          .arg(r.current, 8)
                          .arg(r.minimum, 8)
                          .arg(r.maximum, 8));
        }
    }
    // JSON output is one object keyed by option name, each entry holding current, minimum, maximum
    // and unit.
    if (context.options.json) PrintJson(json);
    return kExitOk;
}

}  // namespace qel::cli
