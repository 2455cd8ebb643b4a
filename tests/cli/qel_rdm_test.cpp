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

class QelRdmTest : public ::testing::Test {
  protected:
    QProcessEnvironment env(const QString& ports = {}) const {
        return QelEnvironment(home_.path(), ports);
    }
    QTemporaryDir home_;
};

TEST_F(QelRdmTest, DiscoverListsEveryFixture) {
    const Result r = RunQel({"--simulate", "discover", "--json"}, env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray list = r.json().array();
    ASSERT_EQ(list.size(), 4);
    QStringList uids;
    for (const QJsonValue& v : list)
        uids << v.toObject()["uid"].toString();
    uids.sort();
    EXPECT_EQ(uids,
              (QStringList{"7FF1:00000575", "7FF1:00000A01", "7FF2:00001206", "7FF3:00000004"}));
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        if (o["uid"] != "7FF1:00000575") continue;
        EXPECT_EQ(o["label"].toString(), "Stage left spot");
        EXPECT_EQ(o["start_address"].toInt(), 1);
        EXPECT_EQ(o["footprint"].toInt(), 16);
        EXPECT_EQ(o["personality"].toInt(), 1);
        EXPECT_EQ(o["personality_count"].toInt(), 3);
        EXPECT_EQ(o["sub_devices"].toInt(), 0);
        EXPECT_FALSE(o["manufacturer"].toString().isEmpty());
    }
    const Result text = RunQel({"--simulate", "discover"}, env());
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.split('\n', Qt::SkipEmptyParts).size(), 5) << text.out.toStdString();
}

// Settings made by one run stay on the served unit for the next: set, get back, patch
// with an overlap, and snapshot -> change -> diff -> restore -> diff empty.
TEST_F(QelRdmTest, SetGetPatchSnapshotRestoreDiff) {
    SimServer sim("default");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());
    QTemporaryDir dir;
    const QString snap = dir.filePath("rig.json");
    ASSERT_EQ(RunQel({"snapshot", snap}, e).exitCode, 0);

    // DEVICE as index, UID or label; PID by name in any case or by number.
    for (const QStringList& args : {QStringList{"get", "1", "DEVICE_LABEL"},
                                    QStringList{"get", "7ff1:00000575", "device_label"},
                                    QStringList{"get", "Stage left spot", "0x0082"}}) {
        const Result r = RunQel(args, e);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, "Stage left spot\n") << args.join(' ').toStdString();
    }

    // The hazer (500, 2 slots) moved onto the spot's footprint (1..16).
    ASSERT_EQ(RunQel({"set", "7FF1:00000A01", "DMX_START_ADDRESS", "10"}, e).exitCode, 0);
    ASSERT_EQ(RunQel({"set", "1", "device_label", "Moved spot"}, e).exitCode, 0);
    const Result got = RunQel({"get", "7FF1:00000A01", "dmx_start_address", "--json"}, e);
    EXPECT_EQ(got.json().object()["value"].toInt(), 10) << got.out.toStdString();

    const Result patch = RunQel({"patch"}, e);
    ASSERT_EQ(patch.exitCode, 0) << patch.err.toStdString();
    const QStringList rows = patch.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5) << patch.out.toStdString();
    EXPECT_TRUE(rows[1].simplified().startsWith("1 16 16")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith("!! overlaps 2")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].simplified().startsWith("10 2 11 2 7FF1:00000A01"))
        << rows[2].toStdString();
    EXPECT_TRUE(rows[2].endsWith("!! overlaps 1")) << rows[2].toStdString();
    EXPECT_TRUE(rows[4].simplified().startsWith("- 0 -")) << rows[4].toStdString();
    const Result patchJson = RunQel({"patch", "--json"}, e);
    EXPECT_EQ(patchJson.json().array()[0].toObject()["notes"].toArray(),
              (QJsonArray{"overlaps 2"}));

    Result diff = RunQel({"diff", snap}, e);
    ASSERT_EQ(diff.exitCode, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.out,
              "7FF1:00000575  label: \"Stage left spot\" -> \"Moved spot\"\n"
              "7FF1:00000A01  start_address: 500 -> 10\n");

    const Result restore = RunQel({"restore", snap}, e);
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(restore.out,
              "set 7FF1:00000A01 start_address = 500\n"
              "set 7FF1:00000575 label = \"Stage left spot\"\n");
    diff = RunQel({"diff", snap, "--json"}, e);
    ASSERT_EQ(diff.exitCode, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.json().array().size(), 0) << diff.out.toStdString();
}

struct Bad {
    QStringList args;
    int exitCode;
    const char* line;
};

TEST_F(QelRdmTest, BadRequestsEndWithOneLine) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.json");
    const QString wrongUid = dir.filePath("uid.json");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"qel-snapshot\", \"version\": 1, \"fixtures\": [");
        QFile g(wrongUid);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(
            "{\"format\": \"qel-snapshot\", \"version\": 1, \"fixtures\": [{\"uid\": \"7FF1\", "
            "\"label\": \"x\", \"start_address\": 1, \"personality\": 1}]}");
    }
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
    for (const Bad& c : cases) {
        const Result r = RunQel(c.args, env());
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err.toStdString();
        ASSERT_EQ(r.errLines().size(), 1) << what << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.errLines()[0].contains(QString::fromUtf8(c.line))) << what << "\n"
                                                                         << r.err.toStdString();
    }
}

TEST_F(QelRdmTest, PidsNameWhatAFixtureSupports) {
    const Result r = RunQel({"--simulate", "pids", "7FF2:00001206", "--sub", "2", "--json"}, env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList names;
    for (const QJsonValue& v : r.json().array())
        names << v.toObject()["name"].toString();
    EXPECT_TRUE(names.contains("DEVICE_INFO")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("DMX_START_ADDRESS")) << names.join(' ').toStdString();
    const Result identify = RunQel({"--simulate", "identify", "Upstage haze", "on"}, env());
    EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
    EXPECT_EQ(identify.out, "fixture 2 (7FF1:00000A01) identify on\n");
}

TEST_F(QelRdmTest, SensorsAreScaledAndStatusMessagesFilled) {
    const Result sensors = RunQel({"--simulate", "sensors", "Upstage haze", "--json"}, env());
    ASSERT_EQ(sensors.exitCode, 0) << sensors.err.toStdString();
    const QJsonArray list = sensors.json().array();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[3].toObject()["description"].toString(), "Heater Power");
    EXPECT_EQ(list[3].toObject()["unit"].toString(), "kW");
    EXPECT_EQ(list[3].toObject()["value"].toDouble(), 70.0);
    EXPECT_EQ(list[4].toObject()["value"].toDouble(), 19.8);

    const Result dimmer = RunQel({"--simulate", "sensors", "3", "--sub", "2"}, env());
    ASSERT_EQ(dimmer.exitCode, 0) << dimmer.err.toStdString();
    EXPECT_TRUE(dimmer.out.contains(" Amps ")) << dimmer.out.toStdString();

    const Result status = RunQel({"--simulate", "status", "7FF1:00000575"}, env());
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.out,
              "3 - Warning    $0021  Sensor Lamp Temp over temp at 121 \u00B0C\n"
              "2 - Advisory   $0050  Colour Wheel ready\n"
              "2 - Advisory   $8001  Fan 2 running slow at 850 rpm\n"
              "4 - Error      $8003  Motor 1 stalled, code $00E2\n");

    const Result none = RunQel({"--simulate", "sensors", "4"}, env());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "qel: sensors: fixture 4 has no sensors\n");
}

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
    EXPECT_TRUE(lines[0].contains("Fluid")) << lines[0].toStdString();
}

}  // namespace
}  // namespace qeltest
