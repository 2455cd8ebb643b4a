// qel snapshot, restore, diff: the rig's labels, start addresses and personalities as a
// JSON file, set back from it, and compared with it. Fixtures are matched by UID, since
// discovery may number them differently another day.
#include "Commands.h"
#include "Output.h"
#include "RdmLine.h"
#include "Unit.h"

#include "rdm/RDM_Call.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/RdmValue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <map>

namespace qel::cli {
namespace {

// Both are written into every snapshot, and both must match when a snapshot is read back.
constexpr const char* kFormat = "qel-snapshot";
constexpr int kVersion = 1;

// The three settings a snapshot records and restore can set back, for each fixture.
struct State {
    QString label;
    int startAddress = 0;
    int personality = 0;
};

// The address and personality come from the DEVICE_INFO read with the fixture. The label is its
// DEVICE_LABEL, empty when it has none.
State StateOf(const Fixture& f) {
    return {f.label, f.info.dmx512StartAddress(), f.info.personalityUsed()};
}

// The fixtures on the line now, by UID text.
std::map<QString, Fixture> ReadLine(RdmLine& line) {
    // The map is keyed by UID text, so it and any snapshot written from it run in UID-text order,
    // not discovery order. If two fixtures give the same UID text, emplace keeps the lower index.
    std::map<QString, Fixture> fixtures;
    const int n = line.count();
    for (int i = 1; i <= n; ++i) {
        // Each read takes several requests, and a fixture that cannot be read ends the whole
        // command.
        Fixture f = line.read(i);
        fixtures.emplace(UidText(f.uid), std::move(f));
    }
    return fixtures;
}

// A snapshot file by UID text; a file that is not one fails with one line saying why.
std::map<QString, State> ReadSnapshot(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Failed(QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    const auto bad = [&](const QString& why) {
        Failed(QStringLiteral("\"%1\" is not a snapshot: %2").arg(path, why));
    };
    // A parse error names the byte offset where the JSON broke. Each bad stops the reading, so the
    // checks below only see a parsed document.
    if (doc.isNull()) bad(error.errorString() + QStringLiteral(" at byte %1").arg(error.offset));
    // A valid JSON document that is not an object yields an empty object, which then fails the
    // format check.
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != QLatin1String(kFormat))
        bad(QStringLiteral("no \"format\": \"qel-snapshot\""));
    if (root.value("version").toInt() != kVersion)
        bad(QStringLiteral("version %1 is not 1").arg(root.value("version").toInt()));
    std::map<QString, State> states;
    // A missing or non-array "fixtures" becomes an empty array, which gives a snapshot with no
    // fixtures.
    const QJsonArray fixtures = root.value("fixtures").toArray();
    for (qsizetype i = 0; i < fixtures.size(); ++i) {
        const QJsonObject o = fixtures[i].toObject();
        // The UID is upper-cased, so two spellings of one UID become the same key.
        const QString uid = o.value("uid").toString().toUpper();
        const QString where = QStringLiteral("fixture %1").arg(i + 1);
        if (!ParseUid(uid)) bad(where + QStringLiteral(" has no UID AAAA:BBBBBBBB"));
        if (!o.value("label").isString()) bad(where + QStringLiteral(" has no label text"));
        // Missing or non-numeric values become -1 and so fail the range checks below. A start
        // address of 0 passes.
        const int address = o.value("start_address").toInt(-1);
        const int personality = o.value("personality").toInt(-1);
        if (address < 0 || address > 512)
            bad(where + QStringLiteral(" has no start address 0 to 512"));
        if (personality < 0 || personality > 255)
            bad(where + QStringLiteral(" has no personality 0 to 255"));
        // A repeated UID is refused, so neither entry wins without notice.
        if (!states.emplace(uid, State{o.value("label").toString(), address, personality}).second) {
            bad(QStringLiteral("the UID %1 stands twice").arg(uid));
        }
    }
    return states;
}

// One difference between snapshot and line. field is a literal that restore matches on, and
// "fixture" marks a fixture that is on one side only.
struct Change {
    QString uid;
    const char* field;
    QJsonValue was;  // in the snapshot
    QJsonValue now;  // on the line
};

std::vector<Change> Compare(const std::map<QString, State>& snapshot,
                            const std::map<QString, Fixture>& line) {
    std::vector<Change> changes;
    // The snapshot is walked in UID order. For a fixture on both sides, personality, start address
    // and label are compared in that order. E.g. address 1 in the snapshot and 17 on the line
    // gives {uid, "start_address", 1, 17}.
    for (const auto& [uid, s] : snapshot) {
        const auto it = line.find(uid);
        if (it == line.end()) {
            changes.push_back(
                {uid, "fixture", QStringLiteral("present"), QStringLiteral("missing")});
            continue;
        }
        const State now = StateOf(it->second);
        if (now.personality != s.personality)
            changes.push_back({uid, "personality", s.personality, now.personality});
        if (now.startAddress != s.startAddress)
            changes.push_back({uid, "start_address", s.startAddress, now.startAddress});
        if (now.label != s.label) changes.push_back({uid, "label", s.label, now.label});
    }
    // Fixtures on the line that the snapshot lacks are listed after all of the snapshot's entries.
    for (const auto& [uid, f] : line) {
        if (snapshot.find(uid) == snapshot.end()) {
            changes.push_back(
                {uid, "fixture", QStringLiteral("missing"), QStringLiteral("present")});
        }
    }
    return changes;
}

// Strings are quoted, so labels and "present"/"missing" show in quotes; numbers are shown as
// integers.
QString Shown(const QJsonValue& v) {
    return v.isString() ? QLatin1Char('"') + v.toString() + QLatin1Char('"')
                        : QString::number(v.toInt());
}

}  // namespace

int RunSnapshot(Context& context, Args& args) {
    const QStringList operands = args.operands();
    // With no FILE, the snapshot is printed as JSON instead of written.
    if (operands.size() > 1) UsageError(QStringLiteral("snapshot takes at most one FILE"));
    Unit unit(context.ui, QStringLiteral("snapshot"));
    unit.open(context.options.port);
    RdmLine line(unit);
    QJsonArray fixtures;
    for (const auto& [uid, f] : ReadLine(line)) {
        const State s = StateOf(f);
        fixtures.append(QJsonObject{{"uid", uid},
                                    {"label", s.label},
                                    {"start_address", s.startAddress},
                                    {"personality", s.personality}});
    }
    const QJsonObject root{{"format", kFormat}, {"version", kVersion}, {"fixtures", fixtures}};
    if (operands.isEmpty()) {
        PrintJson(root);
        return kExitOk;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(operands[0]);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        Failed(QStringLiteral("cannot write \"%1\": %2").arg(operands[0], file.errorString()));
    }
    PrintLine(QStringLiteral("%1 fixtures written to %2").arg(fixtures.size()).arg(operands[0]));
    return kExitOk;
}

int RunDiff(Context& context, Args& args) {
    const QStringList operands = args.operands();
    if (operands.size() != 1) UsageError(QStringLiteral("diff takes one snapshot FILE"));
    // The snapshot is read and checked before the unit is opened, so a bad file fails without
    // touching the line.
    const std::map<QString, State> snapshot = ReadSnapshot(operands[0]);
    Unit unit(context.ui, QStringLiteral("diff"));
    unit.open(context.options.port);
    RdmLine line(unit);
    const std::vector<Change> changes = Compare(snapshot, ReadLine(line));
    QJsonArray json;
    for (const Change& c : changes) {
        if (context.options.json) {
            json.append(QJsonObject{
                {"uid", c.uid}, {"field", c.field}, {"snapshot", c.was}, {"now", c.now}});
        } else {
            // E.g. a changed address prints as "UID  start_address: 1 -> 17", snapshot value
            // first.
            PrintLine(QStringLiteral("%1  %2: %3 -> %4")
                          .arg(c.uid, QLatin1String(c.field), Shown(c.was), Shown(c.now)));
        }
    }
    if (context.options.json) PrintJson(json);
    // Differences do not change the exit status; the printed list is the only report.
    return kExitOk;
}

int RunRestore(Context& context, Args& args) {
    const QStringList operands = args.operands();
    if (operands.size() != 1) UsageError(QStringLiteral("restore takes one snapshot FILE"));
    const std::map<QString, State> snapshot = ReadSnapshot(operands[0]);
    Unit unit(context.ui, QStringLiteral("restore"));
    unit.open(context.options.port);
    RdmLine line(unit);
    const std::map<QString, Fixture> now = ReadLine(line);
    const std::vector<Change> changes = Compare(snapshot, now);

    // Personality first: it decides the footprint the address is then checked against.
    QStringList done;
    QStringList missing;
    std::vector<const Change*> todo;
    // Changes are grouped by field across all fixtures, so every personality is set before any
    // start address, and labels come last.
    for (const char* field : {"personality", "start_address", "label"}) {
        for (const Change& c : changes) {
            if (QLatin1String(c.field) == QLatin1String(field)) todo.push_back(&c);
        }
    }
    // Only fixtures in the snapshot but gone from the line are collected. Fixtures that are new on
    // the line are left alone.
    for (const Change& c : changes) {
        if (QLatin1String(c.field) == QLatin1String("fixture") &&
            c.was == QStringLiteral("present")) {
            missing << c.uid;
        }
    }
    for (size_t i = 0; i < todo.size(); ++i) {
        const Change& c = *todo[i];
        // Compare makes field changes only for UIDs found on the line, so at() finds the fixture
        // read earlier and its discovery index.
        const Fixture& f = now.at(c.uid);
        const QString field = QLatin1String(c.field);
        int32_t pid = Rdm::Pid::DeviceLabel;
        Rdm::Value value;
        if (field == QLatin1String("personality")) {
            pid = Rdm::Pid::DmxPersonality;
            // The snapshot's value is sent: a personality as one byte, an address as an integer, a
            // label as Latin-1 text.
            value = Rdm::Value::Byte(c.was.toInt());
        } else if (field == QLatin1String("start_address")) {
            pid = Rdm::Pid::DmxStartAddress;
            value = Rdm::Value::Integer(c.was.toInt());
        } else {
            value = Rdm::Value::String(c.was.toString().toLatin1());
        }
        const QString what = QStringLiteral("%1 %2 = %3").arg(c.uid, field, Shown(c.was));
        try {
            RDM_Call call;
            // The set is addressed to the fixture's root device, sub-device 0.
            call.Initialise(f.index, 0, pid, true);
            unit.exchange(QStringLiteral("cannot set ") + what,
                          [&] { return call.SetValue(value); });
        } catch (const CliError& e) {
            QStringList left;
            for (size_t j = i + 1; j < todo.size(); ++j)
                left << QStringLiteral("%1 %2").arg(todo[j]->uid, QLatin1String(todo[j]->field));
            QString text = e.line() + QStringLiteral("; set: %1")
                                          .arg(done.isEmpty() ? QStringLiteral("nothing")
                                                              : done.join(QStringLiteral(", ")));
            if (!left.isEmpty())
                text += QStringLiteral("; not set: ") + left.join(QStringLiteral(", "));
            Failed(text);
        }
        PrintLine(QStringLiteral("set ") + what);
        done << QStringLiteral("%1 %2").arg(c.uid, field);
    }
    if (!missing.isEmpty()) {
        // Missing fixtures fail the command only after the others are restored, e.g. "not on the
        // line: U; 2 settings of the others were restored".
        Failed(QStringLiteral("not on the line: %1; %2 of the others %3 restored")
                   .arg(missing.join(QStringLiteral(", ")))
                   .arg(done.size() == 1 ? QStringLiteral("1 setting")
                                         : QStringLiteral("%1 settings").arg(done.size()))
                   .arg(done.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    }
    // Reached only when no field differed and no fixture was missing.
    if (done.isEmpty())
        PrintLine(QStringLiteral("nothing to restore: the rig matches the snapshot"));
    return kExitOk;
}

}  // namespace qel::cli
