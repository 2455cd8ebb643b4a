// The RDM commands as a person runs them against the simulated unit: the default rig on
// a pseudo-terminal (so that settings made by one run are there for the next), or in
// process with --simulate.
#include "QelRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace qeltest {
namespace {

// Each test gets its own QTemporaryDir as the home passed to QelEnvironment, and it is removed
// when the fixture is destroyed, so settings written by one test never reach another.
class QelRdmTest : public ::testing::Test {
  protected:
    // The --simulate tests call this with no ports; the tests that start a SimServer pass
    // sim.ports() so every run in that test talks to the same served unit.
    QProcessEnvironment env(const QString& ports = {}) const {
        return QelEnvironment(home_.path(), ports);
    }
    QTemporaryDir home_;
};

// The JSON form must list exactly the four simulated fixtures; the text form must print one more
// non-empty line than there are fixtures.
TEST_F(QelRdmTest, DiscoverListsEveryFixture) {
    const Result r = RunQel({"--simulate", "discover", "--json"}, env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray list = r.json().array();
    ASSERT_EQ(list.size(), 4);
    QStringList uids;
    for (const QJsonValue& v : list)
        uids << v.toObject()["uid"].toString();
    // The UIDs are sorted before the comparison, so the order in which discovery reports the
    // fixtures is not part of what is checked.
    uids.sort();
    EXPECT_EQ(uids,
              (QStringList{"7FF1:00000575", "7FF1:00000A01", "7FF2:00001206", "7FF3:00000004"}));
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        // Only the stage left spot's fields are checked one by one; the other three fixtures are
        // checked by UID alone.
        if (o["uid"] != "7FF1:00000575") continue;
        EXPECT_EQ(o["label"].toString(), "Stage left spot");
        EXPECT_EQ(o["start_address"].toInt(), 1);
        EXPECT_EQ(o["footprint"].toInt(), 16);
        EXPECT_EQ(o["personality"].toInt(), 1);
        EXPECT_EQ(o["personality_count"].toInt(), 3);
        EXPECT_EQ(o["sub_devices"].toInt(), 0);
        // The manufacturer is only required to be present and non-empty, not to have a particular
        // text.
        EXPECT_FALSE(o["manufacturer"].toString().isEmpty());
    }
    const Result text = RunQel({"--simulate", "discover"}, env());
    ASSERT_EQ(text.exitCode, 0);
    // SkipEmptyParts drops the piece after the final newline, so the count is of printed lines: 4
    // fixtures plus 1 more gives 5.
    EXPECT_EQ(text.out.split('\n', Qt::SkipEmptyParts).size(), 5) << text.out.toStdString();
}

// Settings made by one run stay on the served unit for the next: set, get back, patch
// with an overlap, and snapshot -> change -> diff -> restore -> diff empty.
TEST_F(QelRdmTest, SetGetPatchSnapshotRestoreDiff) {
    // The served unit lives as long as this object, so settings made by one RunQel call stay there
    // for the next; an empty port list means it did not come up.
    SimServer sim("default");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());
    QTemporaryDir dir;
    const QString snap = dir.filePath("rig.json");
    // The snapshot is taken before any change, so the later diff and restore compare against the
    // unit as it started.
    ASSERT_EQ(RunQel({"snapshot", snap}, e).exitCode, 0);

    // DEVICE as index, UID or label; PID by name in any case or by number.
    for (const QStringList& args : {QStringList{"get", "1", "DEVICE_LABEL"},
                                    QStringList{"get", "7ff1:00000575", "device_label"},
                                    QStringList{"get", "Stage left spot", "0x0082"}}) {
        // All three spellings of the device and the PID must give the same stdout, exactly the
        // label and a newline.
        const Result r = RunQel(args, e);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, "Stage left spot\n") << args.join(' ').toStdString();
    }

    // The hazer (500, 2 slots) moved onto the spot's footprint (1..16).
    ASSERT_EQ(RunQel({"set", "7FF1:00000A01", "DMX_START_ADDRESS", "10"}, e).exitCode, 0);
    // Fixture 1 is addressed by index here; the earlier set addressed the hazer by UID.
    ASSERT_EQ(RunQel({"set", "1", "device_label", "Moved spot"}, e).exitCode, 0);
    // Reading back in a separate run shows the new start address was kept by the served unit, not
    // by the process that set it.
    const Result got = RunQel({"get", "7FF1:00000A01", "dmx_start_address", "--json"}, e);
    EXPECT_EQ(got.json().object()["value"].toInt(), 10) << got.out.toStdString();

    const Result patch = RunQel({"patch"}, e);
    ASSERT_EQ(patch.exitCode, 0) << patch.err.toStdString();
    // Five rows, with the fixtures on rows 1 to 4; the first row is not checked.
    const QStringList rows = patch.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5) << patch.out.toStdString();
    // The spot starts at 1, is 16 slots wide and ends at 16. The hazer, moved to 10 with 2 slots,
    // ends at 11, which lies inside 1..16. So each row must name the other's index as an overlap.
    EXPECT_TRUE(rows[1].simplified().startsWith("1 16 16")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith("!! overlaps 2")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].simplified().startsWith("10 2 11 2 7FF1:00000A01"))
        << rows[2].toStdString();
    EXPECT_TRUE(rows[2].endsWith("!! overlaps 1")) << rows[2].toStdString();
    // The last fixture has a footprint of 0, so its row shows no start or end address.
    EXPECT_TRUE(rows[4].simplified().startsWith("- 0 -")) << rows[4].toStdString();
    // In JSON the overlap is a list of notes on the fixture, here the spot's single note naming
    // fixture 2.
    const Result patchJson = RunQel({"patch", "--json"}, e);
    EXPECT_EQ(patchJson.json().array()[0].toObject()["notes"].toArray(),
              (QJsonArray{"overlaps 2"}));

    // Only the two fields changed since the snapshot appear, each as UID, field, and old -> new,
    // with the label quoted.
    Result diff = RunQel({"diff", snap}, e);
    ASSERT_EQ(diff.exitCode, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.out,
              "7FF1:00000575  label: \"Stage left spot\" -> \"Moved spot\"\n"
              "7FF1:00000A01  start_address: 500 -> 10\n");

    // Restore prints one line for each setting it sends back; the expected output fixes both the
    // text and the order of the two lines.
    const Result restore = RunQel({"restore", snap}, e);
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(restore.out,
              "set 7FF1:00000A01 start_address = 500\n"
              "set 7FF1:00000575 label = \"Stage left spot\"\n");
    // After the restore, the JSON diff against the same snapshot must be an empty array.
    diff = RunQel({"diff", snap, "--json"}, e);
    ASSERT_EQ(diff.exitCode, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.json().array().size(), 0) << diff.out.toStdString();
}

// One request that must fail: its arguments, the exit code expected, and a piece of text that the
// only stderr line must contain. Across the cases, 2 goes with a PID or VALUE that does not parse
// or fit the command; 1 goes with a fixture, sub-device, response or file that fails.
struct Bad {
    QStringList args;
    int exitCode;
    const char* line;
};

// Two files are written first: a snapshot cut off inside its fixtures array, and a complete
// snapshot whose one fixture has a UID of only the manufacturer part.
TEST_F(QelRdmTest, BadRequestsEndWithOneLine) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.json");
    const QString wrongUid = dir.filePath("uid.json");
    {
        // Both QFile objects go out of scope before any run, so their contents are closed and on
        // disk when qel reads them.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"qel-snapshot\", \"version\": 1, \"fixtures\": [");
        QFile g(wrongUid);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(
            "{\"format\": \"qel-snapshot\", \"version\": 1, \"fixtures\": [{\"uid\": \"7FF1\", "
            "\"label\": \"x\", \"start_address\": 1, \"personality\": 1}]}");
    }
    // Most expected texts are fragments, so the parts of a message that are not under test can
    // change without breaking the case; none.json is never created.
    const Bad cases[] = {
        {{"--simulate", "get", "1", "NO_SUCH_PID"}, 2, "qel: get: unknown PID \"NO_SUCH_PID\""},
        {{"--simulate", "set", "1", "DMX_START_ADDRESS", "ten"},
         2,
         "VALUE \"ten\" is not of type Integer"},
        {{"--simulate", "set", "1", "IDENTIFY_DEVICE", "maybe"},
         2,
         "VALUE \"maybe\" is not on or off"},
        {{"--simulate", "get", "1", "DEVICE_LABEL", "extra"},
         2,
         "DEVICE_LABEL takes no VALUE in a GET"},
        {{"--simulate", "set", "1", "DMX_START_ADDRESS", "600"},
         1,
         "qel: set: SET DMX_START_ADDRESS of fixture 1 (7FF1:00000575): The value submitted is out "
         "of range"},
        {{"--simulate", "get", "9", "DEVICE_LABEL"}, 1, "qel: get: no fixture 9: the line has 4"},
        {{"--simulate", "get", "7FF1:12345678", "DEVICE_LABEL"},
         1,
         "no fixture has the UID 7FF1:12345678"},
        {{"--simulate", "get", "Nobody", "DEVICE_LABEL"}, 1, "no fixture is labelled \"Nobody\""},
        {{"--simulate", "get", "4", "LAMP_HOURS"},
         1,
         "qel: get: fixture 4 (7FF3:00000004) does not support LAMP_HOURS ($0401)"},
        {{"--simulate", "pids", "1", "--sub", "3"}, 1, "has no sub-device 3 (it has 0)"},
        {{"--simulate", "diff", broken}, 1, "is not a snapshot: "},
        {{"--simulate", "restore", wrongUid}, 1, "is not a snapshot: fixture 1 has no UID"},
        {{"--simulate", "restore", dir.filePath("none.json")}, 1, "qel: restore: cannot read"},
    };
    // Every case runs in process with a fresh environment; besides the exit code, stderr must hold
    // exactly one line.
    for (const Bad& c : cases) {
        const Result r = RunQel(c.args, env());
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err.toStdString();
        ASSERT_EQ(r.errLines().size(), 1) << what << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.errLines()[0].contains(QString::fromUtf8(c.line))) << what << "\n"
                                                                         << r.err.toStdString();
    }
}

// The rack's sub-device 2 is asked for its PIDs by UID, and two of the standard ones must appear
// among the names.
TEST_F(QelRdmTest, PidsNameWhatAFixtureSupports) {
    const Result r = RunQel({"--simulate", "pids", "7FF2:00001206", "--sub", "2", "--json"}, env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList names;
    for (const QJsonValue& v : r.json().array())
        names << v.toObject()["name"].toString();
    EXPECT_TRUE(names.contains("DEVICE_INFO")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("DMX_START_ADDRESS")) << names.join(' ').toStdString();
    // A fixture can also be named by its label; the reply names it by index and UID.
    const Result identify = RunQel({"--simulate", "identify", "Upstage haze", "on"}, env());
    EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
    EXPECT_EQ(identify.out, "fixture 2 (7FF1:00000A01) identify on\n");
}

// The hazer reports five sensors; the fourth must carry its description, unit and scaled value,
// and the fifth only its value, all compared exactly.
TEST_F(QelRdmTest, SensorsAreScaledAndStatusMessagesFilled) {
    const Result sensors = RunQel({"--simulate", "sensors", "Upstage haze", "--json"}, env());
    ASSERT_EQ(sensors.exitCode, 0) << sensors.err.toStdString();
    const QJsonArray list = sensors.json().array();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[3].toObject()["description"].toString(), "Heater Power");
    EXPECT_EQ(list[3].toObject()["unit"].toString(), "kW");
    EXPECT_EQ(list[3].toObject()["value"].toDouble(), 70.0);
    EXPECT_EQ(list[4].toObject()["value"].toDouble(), 19.8);

    // A sensor on a sub-device is reached with --sub, and the text table shows its unit as a word
    // between spaces.
    const Result dimmer = RunQel({"--simulate", "sensors", "3", "--sub", "2"}, env());
    ASSERT_EQ(dimmer.exitCode, 0) << dimmer.err.toStdString();
    EXPECT_TRUE(dimmer.out.contains(" Amps ")) << dimmer.out.toStdString();

    // Each status message line gives type, id and filled-in text, and the four lines must match
    // exactly and in this order.
    const Result status = RunQel({"--simulate", "status", "7FF1:00000575"}, env());
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.out,
              "3 - Warning    $0021  Sensor Lamp Temp over temp at 121 \u00B0C\n"
              "2 - Advisory   $0050  Colour Wheel ready\n"
              "2 - Advisory   $8001  Fan 2 running slow at 850 rpm\n"
              "4 - Error      $8003  Motor 1 stalled, code $00E2\n");

    // A fixture with no sensors is an error with exit 1 and exactly one line on stderr.
    const Result none = RunQel({"--simulate", "sensors", "4"}, env());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "qel: sensors: fixture 4 has no sensors\n");
}

// The watch must see its first output within 20 s, then run about 2.5 s before SIGINT; Ctrl-C must
// end it with a normal exit and code 0.
TEST_F(QelRdmTest, SensorWatchEndsCleanlyOnCtrlC) {
    std::unique_ptr<QProcess> watch =
        StartQel({"--simulate", "sensors", "Upstage haze", "--watch"}, env());
    ASSERT_TRUE(watch->waitForReadyRead(20000));
    QThread::msleep(2500);
    ::kill(static_cast<pid_t>(watch->processId()), SIGINT);
    ASSERT_TRUE(watch->waitForFinished(10000));
    EXPECT_EQ(watch->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch->exitCode(), 0) << watch->readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(watch->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The five sensors, then readings that moved (the fluid and the pump drift).
    ASSERT_GE(lines.size(), 5);
    // The initial listing comes first, and its first line must name the fluid sensor.
    EXPECT_TRUE(lines[0].contains("Fluid")) << lines[0].toStdString();
}

// One GET that must succeed: its arguments without --simulate, and the text that stdout must start
// with.
struct Get {
    QStringList args;
    const char* out;
};

// PIDs by number in decimal or $ hexadecimal and by the name a fixture gives its own,
// a VALUE that a GET takes, and sub-devices.
TEST_F(QelRdmTest, GetTakesPidsValuesAndSubDevicesAsTyped) {
    // 240 and $00f0 are the same PID in decimal and in $ hexadecimal, so both must answer 1. The
    // manufacturer's own names match in any case, as the lowercase spelling shows, and the
    // personality number is the VALUE a GET takes.
    const Get cases[] = {
        {{"get", "1", "240"}, "1\n"},
        {{"get", "1", "$00f0"}, "1\n"},
        // A manufacturer parameter's data, and a structured answer, as bytes.
        {{"get", "Upstage haze", "fluid level check"}, "07 08\n"},
        {{"get", "Upstage haze", "Service Log"}, "#1 pump serviced, heater ok, fluid topped up."},
        {{"get", "1", "DMX_PERSONALITY_DESCRIPTION", "2"},
         "02 00 08 42 61 73 69 63 20 38 20 63 68 61 6E 6E 65 6C\n"},
        {{"get", "3", "DEVICE_LABEL", "--sub", "2"}, "Dimmer 2\n"},
        {{"get", "3", "dmx_start_address", "--sub", "6"}, "106\n"},
    };
    for (const Get& c : cases) {
        // --simulate is put in front of each case, so the table holds only the command as typed.
        const Result r = RunQel(QStringList{"--simulate"} + c.args, env());
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.err.toStdString();
        // A prefix match is enough: the Service Log case has no newline, so text after it is
        // allowed.
        EXPECT_TRUE(r.out.startsWith(QString::fromUtf8(c.out))) << what << "\n"
                                                                << r.out.toStdString();
    }
    // In JSON the PID comes back as a number with the fixture's own name, and its data as
    // hexadecimal byte text.
    const Result json = RunQel({"--simulate", "get", "Upstage haze", "$8103", "--json"}, env());
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject o = json.json().object();
    EXPECT_EQ(o["pid"].toInt(), 0x8103);
    EXPECT_EQ(o["name"].toString(), "Factory Calibration");
    EXPECT_EQ(o["value"].toString(), "01 2C");

    // The fixture refuses (write protected): no claim that it was set.
    const Result refused =
        RunQel({"--simulate", "set", "Upstage haze", "Factory Calibration", "x"}, env());
    // The fixture's refusal must give exit 1 and print nothing on stdout, so nothing claims the
    // value was set.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    ASSERT_EQ(refused.errLines().size(), 1) << refused.err.toStdString();
    // The one stderr line names the request and the fixture, then carries the fixture's reason.
    EXPECT_TRUE(refused.errLines()[0].startsWith(
        "qel: set: SET Factory Calibration of fixture 2 (7FF1:00000A01): "))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.errLines()[0].contains("write protected")) << refused.err.toStdString();
}

// Settings through the served unit, read back by the next run: a sub-device's own, and
// one for every fixture at once.
TEST_F(QelRdmTest, SetReachesASubDeviceOrEveryFixture) {
    // A served unit is needed here because each setting is checked by a later, separate run.
    SimServer sim("default");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());
    // The helper returns only stdout, and each check compares that text.
    const auto get = [&](const QStringList& args) {
        return RunQel(QStringList{"get"} + args, e).out;
    };

    // The root's label is read first, so it can be shown to survive the set on sub-device 2.
    const QString rackLabel = get({"3", "DEVICE_LABEL"});
    ASSERT_FALSE(rackLabel.isEmpty());
    const Result sub = RunQel({"set", "3", "DEVICE_LABEL", "Dimmer two", "--sub", "2"}, e);
    ASSERT_EQ(sub.exitCode, 0) << sub.err.toStdString();
    EXPECT_EQ(sub.out,
              "DEVICE_LABEL of fixture 3 (7FF2:00001206) sub-device 2 set to Dimmer two\n");
    EXPECT_EQ(get({"3", "DEVICE_LABEL", "--sub", "2"}), "Dimmer two\n");
    // Sub-device 1 keeps its own label, so the set reached only sub-device 2.
    EXPECT_EQ(get({"3", "DEVICE_LABEL", "--sub", "1"}), "Dimmer 1\n");
    EXPECT_EQ(get({"3", "DEVICE_LABEL"}), rackLabel);

    // With --broadcast the device argument is still given, but the set goes to every fixture, and
    // each of the four must then read on.
    const Result all = RunQel({"set", "1", "IDENTIFY_DEVICE", "on", "--broadcast"}, e);
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(all.out, "IDENTIFY_DEVICE of every fixture set to on\n");
    for (const char* device : {"1", "2", "3", "4"})
        EXPECT_EQ(get({device, "IDENTIFY_DEVICE"}), "on\n") << device;
    // Turning one fixture off must leave the others on.
    const Result off = RunQel({"identify", "Upstage haze", "off"}, e);
    ASSERT_EQ(off.exitCode, 0) << off.err.toStdString();
    EXPECT_EQ(off.out, "fixture 2 (7FF1:00000A01) identify off\n");
    EXPECT_EQ(get({"2", "IDENTIFY_DEVICE"}), "off\n");
    EXPECT_EQ(get({"1", "IDENTIFY_DEVICE"}), "on\n");
}

// Each wanted line must appear exactly as shown, with PID in $ hex, access column and name,
// including the fixture's own names for its manufacturer parameters.
TEST_F(QelRdmTest, PidsListsManufacturerParametersByTheirNames) {
    const Result r = RunQel({"--simulate", "pids", "Upstage haze"}, env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    for (const char* line : {"$0082  get/set  DEVICE_LABEL", "$8101  get      Fluid Level Check",
                             "$8102  get      Service Log", "$8103  get/set  Factory Calibration"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << r.out.toStdString();
}

// A sub-device's messages come through its root; --sub shows that sub-device's alone.
TEST_F(QelRdmTest, StatusOfARackAndOfItsSubDevices) {
    // The rack's messages come back through its root: one for sub-device 0, then sub-device 3's
    // message in full, then a third message.
    const Result r = RunQel({"--simulate", "status", "7FF2:00001206", "--json"}, env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray list = r.json().array();
    ASSERT_EQ(list.size(), 3) << r.out.toStdString();
    EXPECT_EQ(list[0].toObject()["sub_device"].toInt(), 0);
    EXPECT_EQ(
        list[1].toObject(),
        (QJsonObject{
            {"sub_device", 3}, {"type", "4 - Error"}, {"id", "$0041"}, {"message", "No Dimmer"}}));
    EXPECT_EQ(list[2].toObject()["message"].toString(), "Tripped Breaker");

    // With --sub only that sub-device's messages are shown; one with none prints a line saying so
    // and still exits 0.
    const Get subs[] = {
        {{"status", "3", "--sub", "3"}, "4 - Error      $0041  No Dimmer\n"},
        {{"status", "3", "--sub", "2"}, "no status messages\n"},
    };
    for (const Get& c : subs) {
        const Result s = RunQel(QStringList{"--simulate"} + c.args, env());
        EXPECT_EQ(s.exitCode, 0) << s.err.toStdString();
        EXPECT_EQ(s.out, QString::fromUtf8(c.out)) << c.args.join(' ').toStdString();
    }
}

// Runs a watch for `ms`, ends it with Ctrl-C, and returns its lines.
QStringList WatchLines(const QStringList& args, const QProcessEnvironment& env, int ms) {
    // An empty list is returned when no output comes within 20 s, when the process does not finish
    // within 10 s of SIGINT, or when it exits non-zero, so a caller's size check catches all
    // three.
    std::unique_ptr<QProcess> watch = StartQel(args, env);
    if (!watch->waitForReadyRead(20000)) return {};
    QThread::msleep(ms);
    ::kill(static_cast<pid_t>(watch->processId()), SIGINT);
    if (!watch->waitForFinished(10000) || watch->exitCode() != 0) return {};
    return QString::fromLocal8Bit(watch->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// One JSON document a line: what is there at the start, then each change.
TEST_F(QelRdmTest, WatchesWriteOneJsonDocumentALine) {
    // The sensor watch must print one JSON document per line: first an array of the five sensors,
    // then one object per change, each with a number and value.
    const QStringList sensors =
        WatchLines({"--simulate", "sensors", "Upstage haze", "--watch", "--json"}, env(), 2500);
    ASSERT_GE(sensors.size(), 2) << sensors.join('\n').toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(sensors[0].toUtf8()).array().size(), 5);
    for (qsizetype i = 1; i < sensors.size(); ++i) {
        const QJsonObject o = QJsonDocument::fromJson(sensors[i].toUtf8()).object();
        EXPECT_TRUE(o["number"].isDouble() && o["value"].isDouble()) << sensors[i].toStdString();
    }

    // For input the first document holds 32 levels; each later line holds a non-empty changes
    // object keyed by slot number as text.
    const QStringList in = WatchLines({"--simulate", "in", "--watch", "--json"}, env(), 1000);
    ASSERT_GE(in.size(), 2) << in.join('\n').toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(in[0].toUtf8()).object()["levels"].toArray().size(), 32);
    for (qsizetype i = 1; i < in.size(); ++i) {
        const QJsonObject changes =
            QJsonDocument::fromJson(in[i].toUtf8()).object()["changes"].toObject();
        EXPECT_FALSE(changes.isEmpty()) << in[i].toStdString();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            const int slot = it.key().toInt();
            EXPECT_TRUE(slot >= 1 && slot <= 32) << in[i].toStdString();
            // toInt(-1) turns a value that is not an integer into -1, so it fails the 0..255 range
            // check instead of passing as 0.
            EXPECT_TRUE(it.value().toInt(-1) >= 0 && it.value().toInt(-1) <= 255)
                << in[i].toStdString();
        }
    }
}

}  // namespace
}  // namespace qeltest
