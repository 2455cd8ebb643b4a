// qel as a person runs it: each subcommand a process on the simulated unit (in process
// with --simulate, or served on a pseudo-terminal by qel-sim through the serial
// backend), its output and exit status read.
#include "QelRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QVariantList>

#include <csignal>

namespace qeltest {
namespace {

// Each test gets its own temporary settings folder, which is removed when the fixture ends.
class QelTest : public ::testing::Test {
  protected:
    QProcessEnvironment env(const QString& ports = {}) const {
        return QelEnvironment(home_.path(), ports);
    }
    // Nothing may appear in the settings folder: qel keeps no settings.
    void TearDown() override {
        // Hidden entries count too, so even a dot-file written by qel fails the test.
        EXPECT_TRUE(
            QDir(home_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    QTemporaryDir home_;
};

// --simulate gives one unit, "DMX-QEL" on port 1, and the two-units rig lists two lines numbered
// from 1. An empty QELIO32_PORTS means the serial backend sees no unit: ports still exits 0, while
// info fails with exit 1.
TEST_F(QelTest, PortsAndInfoOfTheSimulatedUnit) {
    const Result ports = RunQel({"--simulate", "ports", "--json"}, env());
    ASSERT_EQ(ports.exitCode, 0) << ports.err.toStdString();
    const QJsonArray list = ports.json().array();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject()["port"].toInt(), 1);
    EXPECT_EQ(list[0].toObject()["name"].toString(), "DMX-QEL");

    const Result plain = RunQel({"ports", "--rig", "two-units"}, env());
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out.split('\n', Qt::SkipEmptyParts).size(), 2) << plain.out.toStdString();
    EXPECT_TRUE(plain.out.startsWith("1  ")) << plain.out.toStdString();

    // No unit attached (the serial backend's list set empty).
    QProcessEnvironment none = env();
    // Inserted after env() because QelEnvironment leaves the variable out when no ports are given.
    // An absent variable is not the same case as an empty port list.
    none.insert("QELIO32_PORTS", "");
    const Result nothing = RunQel({"ports"}, none);
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_EQ(nothing.out, "no units found\n");
    EXPECT_EQ(RunQel({"ports", "--json"}, none).json().array().size(), 0);
    const Result noUnit = RunQel({"info"}, none);
    EXPECT_EQ(noUnit.exitCode, 1);
    EXPECT_EQ(noUnit.err, "qel: info: no unit found (qel ports lists what is seen)\n");

    const Result info = RunQel({"--simulate", "info", "--json"}, env());
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject o = info.json().object();
    EXPECT_EQ(o["name"].toString(), "DMX-QEL");
    // The model and serial are the simulated unit's fixed identity, while the firmware and build
    // are only checked for shape, since a firmware run can change them.
    EXPECT_EQ(o["model"].toInt(), 3);
    EXPECT_EQ(o["serial"].toString(), "20071234");
    EXPECT_TRUE(o["firmware"].toString().contains('.')) << o["firmware"].toString().toStdString();
    EXPECT_GT(o["build"].toInteger(), 0);
    // A UID is four hex digits, a colon and eight hex digits, in upper case.
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{4}:[0-9A-F]{8}$").match(o["uid"].toString()).hasMatch())
        << o["uid"].toString().toStdString();

    // Options may also follow the subcommand. The text form shows the same UID as the JSON form,
    // and a successful run writes nothing to standard error.
    const Result text = RunQel({"info", "--simulate"}, env());
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("uid:       " + o["uid"].toString())) << text.out.toStdString();
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();
}

// Every subcommand's --help exits 0 and starts its standard output with its usage line. "help
// NAME" works the same way, and a bare qel prints the usage on standard error with exit 2.
TEST_F(QelTest, EveryCommandHasHelp) {
    for (const char* name :
         {"ports", "info", "out", "in", "timing", "firmware", "discover", "pids", "get", "set",
          "identify", "sensors", "status", "patch", "snapshot", "restore", "diff"}) {
        const Result r = RunQel({name, "--help"}, env());
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: qel ") + name)) << r.out.toStdString();
    }
    const Result overview = RunQel({"--help"}, env());
    EXPECT_EQ(overview.exitCode, 0);
    EXPECT_TRUE(overview.out.contains("firmware")) << overview.out.toStdString();

    const Result helpGet = RunQel({"help", "get"}, env());
    EXPECT_EQ(helpGet.exitCode, 0);
    EXPECT_TRUE(helpGet.out.startsWith("usage: qel get ")) << helpGet.out.toStdString();
    // Nothing asked for: the overview, as a usage error.
    const Result bare = RunQel({}, env());
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_TRUE(bare.out.isEmpty());
    EXPECT_TRUE(bare.err.startsWith("usage: qel ")) << bare.err.toStdString();
}

// One failing invocation with its standard input, expected exit code and part of its error line.
struct Bad {
    QStringList args;
    QByteArray input;
    int exitCode;
    const char* line;  // the one line on standard error contains this
};

TEST_F(QelTest, BadInputAndFailuresEndWithOneLineAndTheirExitCode) {
    // Argument and input errors exit 2, and failures met at run time exit 1 (no such port or unit,
    // a value the unit refuses, a missing image file). The 513 repeats of "0," give one level more
    // than a frame holds.
    const Bad cases[] = {
        {{"frobnicate"}, {}, 2, "qel: unknown command \"frobnicate\""},
        {{"--simulate", "out", "0=5"},
         {},
         2,
         "qel: out: SLOT in \"0=5\" must be from 1 to 512, not 0"},
        {{"--simulate", "out", "1=256"}, {}, 2, "LEVEL in \"1=256\" must be from 0 to 255"},
        {{"--simulate", "out", "7"}, {}, 2, "\"7\" is not SLOT=LEVEL"},
        {{"--simulate", "out"}, {}, 2, "give SLOT=LEVEL..., --frame or --stop"},
        {{"--simulate", "out", "--frame"}, "1 2 x", 2, "level 3 must be a whole number, not \"x\""},
        {{"--simulate", "out", "--frame"},
         QByteArray("0,").repeated(513),
         2,
         "513 levels on standard input; a frame holds at most 512"},
        {{"--simulate", "timing", "--rate", "fast"}, {}, 2, "--rate must be a whole number"},
        {{"--simulate", "info", "--colour"}, {}, 2, "unknown option --colour"},
        {{"--simulate", "--retries"}, {}, 2, "--retries needs a value"},
        {{"--simulate", "--port", "9", "info"}, {}, 1, "qel: info: no unit on port 9 (1 found"},
        {{"--simulate", "--port", "Stage left", "info"}, {}, 1, "no unit named \"Stage left\""},
        {{"--rig", "two-units", "info"}, {}, 1, "2 units found: choose one with --port"},
        {{"--simulate", "timing", "--rate", "30", "--break", "5000"},
         {},
         1,
         "qel: timing: --break 5000 is out of range: the unit takes 88 to 1000 us; nothing was "
         "set"},
        {{"--simulate", "firmware", "/nonexistent/image.FUD"},
         {},
         1,
         "qel: firmware: no image file \"/nonexistent/image.FUD\""},
        {{"--rig", "no-such-rig", "info"}, {}, 1, "qel: info: no unit found"},
    };
    for (const Bad& c : cases) {
        const Result r = RunQel(c.args, env(), c.input);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err.toStdString();
        // An ASSERT here, because reading errLines()[0] with no line would be out of range.
        ASSERT_EQ(r.errLines().size(), 1) << what << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.errLines()[0].contains(QString::fromUtf8(c.line))) << what << "\n"
                                                                         << r.err.toStdString();
        // A failure writes nothing to standard output, so scripts reading it get nothing partial.
        EXPECT_TRUE(r.out.isEmpty()) << what << "\n" << r.out.toStdString();
    }
}

TEST_F(QelTest, TimingIsShownAndSetWithinTheUnitsLimits) {
    // All four values are set in one run, and the JSON reply carries each value's current value
    // and the unit's limits.
    const Result set = RunQel({"--simulate", "timing", "--rate", "30", "--break", "200", "--mark",
                               "20", "--rdm-timeout", "12", "--json"},
                              env());
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QJsonObject o = set.json().object();
    EXPECT_EQ(o["rate"].toObject()["current"].toInt(), 30);
    EXPECT_EQ(o["break"].toObject()["current"].toInt(), 200);
    EXPECT_EQ(o["mark"].toObject()["current"].toInt(), 20);
    EXPECT_EQ(o["rdm-timeout"].toObject()["current"].toInt(), 12);
    EXPECT_EQ(o["break"].toObject()["minimum"].toInt(), 88);
    EXPECT_EQ(o["break"].toObject()["maximum"].toInt(), 1000);
    EXPECT_EQ(o["rate"].toObject()["unit"].toString(), "frames/s");

    // A separate in-process run, so its row pattern accepts any current break and checks only the
    // 88 and 1000 limits.
    const Result shown = RunQel({"--simulate", "timing"}, env());
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QStringList lines = shown.out.split('\n', Qt::SkipEmptyParts);
    // Five lines, of which the third is the break row.
    ASSERT_EQ(lines.size(), 5) << shown.out.toStdString();
    EXPECT_TRUE(QRegularExpression("^break \\(us\\) +\\d+ +88 +1000$").match(lines[2]).hasMatch())
        << lines[2].toStdString();
}

// A refused value sets none of the others given with it: the served unit keeps its
// timing from one run to the next, so the next run reads what is really there.
TEST_F(QelTest, ARefusedTimingSetsNothing) {
    // A served unit, not --simulate, because the state must survive between runs for the
    // before-and-after comparison.
    SimServer sim("loopback");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());
    const Result before = RunQel({"timing", "--json"}, e);
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    const int rate = before.json().object()["rate"].toObject()["current"].toInt();
    const int mark = before.json().object()["mark"].toObject()["current"].toInt();
    // The requested values must differ from the current ones, or a partial set would go unseen.
    ASSERT_NE(rate, 25);
    ASSERT_NE(mark, 40);

    const Result refused = RunQel({"timing", "--rate", "25", "--mark", "40", "--break", "5000"}, e);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.endsWith("; nothing was set\n")) << refused.err.toStdString();
    const Result after = RunQel({"timing", "--json"}, e);
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    // The whole document is compared, so no timing value may have changed.
    EXPECT_EQ(after.json(), before.json());
}

// Output and input through the serial backend: qel-sim serves the rig whose input is
// the unit's own output, so what `out` sends comes back through `in`.
TEST_F(QelTest, OutputComesBackOnTheLoopbackRig) {
    SimServer sim("loopback");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());

    // Commas, spaces and newlines all separate levels, giving a four-slot frame.
    const Result frame = RunQel({"out", "--frame"}, e, "10,20 30\n40");
    ASSERT_EQ(frame.exitCode, 0) << frame.err.toStdString();
    Result in = RunQel({"in", "--json"}, e);
    ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
    EXPECT_EQ(in.json().object()["levels"].toArray(), (QJsonArray{10, 20, 30, 40}));

    // Setting slot 6 extends the frame to six slots, with slot 5 at 0.
    const Result updates = RunQel({"out", "2=99", "6=7"}, e);
    ASSERT_EQ(updates.exitCode, 0) << updates.err.toStdString();
    in = RunQel({"in"}, e);
    ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
    EXPECT_EQ(in.out, "start code 0, 6 slots\n  1:  10  99  30  40   0   7\n");

    // Stopped: the input loses the signal once (all levels cleared), then has nothing.
    ASSERT_EQ(RunQel({"out", "--stop"}, e).exitCode, 0);
    in = RunQel({"in", "--json"}, e);
    ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
    // The first read after the stop shows all 512 levels cleared, and the next read finds no frame
    // at all.
    EXPECT_EQ(in.json().object()["levels"].toArray(),
              QJsonArray::fromVariantList(QVariantList(512, 0)));
    in = RunQel({"in"}, e);
    EXPECT_EQ(in.exitCode, 1);
    EXPECT_EQ(in.err, "qel: in: no DMX frame arrived at the unit's input\n");
}

// A second program cannot open a unit in use: the first holds it in `in --watch`, the
// second is told in one line, and Ctrl-C ends the first cleanly.
TEST_F(QelTest, AUnitInUseIsRefusedToASecondProgram) {
    SimServer sim("loopback");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());
    // A frame is sent first so that the watch has something to print straight away.
    ASSERT_EQ(RunQel({"out", "--frame"}, e, "1 2 3").exitCode, 0);

    std::unique_ptr<QProcess> watch = StartQel({"in", "--watch", "--json"}, e);
    // The first line printed shows the watch has the unit open before the second program tries it.
    ASSERT_TRUE(watch->waitForReadyRead(10000));
    const QJsonDocument first = QJsonDocument::fromJson(watch->readLine());
    EXPECT_EQ(first.object()["levels"].toArray(), (QJsonArray{1, 2, 3}));

    const Result second = RunQel({"info"}, e);
    EXPECT_EQ(second.exitCode, 1);
    ASSERT_EQ(second.errLines().size(), 1) << second.err.toStdString();
    EXPECT_TRUE(second.errLines()[0].startsWith("qel: info: cannot open port 1 \"DMX-QEL\": "));
    EXPECT_TRUE(second.errLines()[0].endsWith(" is in use by another program"))
        << second.err.toStdString();

    ::kill(static_cast<pid_t>(watch->processId()), SIGINT);
    ASSERT_TRUE(watch->waitForFinished(10000));
    EXPECT_EQ(watch->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch->exitCode(), 0) << watch->readAllStandardError().toStdString();

    // Released: the unit opens again.
    const Result after = RunQel({"info", "--json"}, e);
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

// The default rig's input is a moving chase over 32 slots: the watch prints the
// universe once, then only the slots that changed, until Ctrl-C.
TEST_F(QelTest, WatchPrintsTheChangesAsTheyCome) {
    // The second of waiting lets the chase change some slots after the first print.
    std::unique_ptr<QProcess> watch = StartQel({"--simulate", "in", "--watch"}, env());
    ASSERT_TRUE(watch->waitForReadyRead(10000));
    QThread::msleep(1000);
    ::kill(static_cast<pid_t>(watch->processId()), SIGINT);
    ASSERT_TRUE(watch->waitForFinished(10000));
    EXPECT_EQ(watch->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch->exitCode(), 0);
    const QStringList lines =
        QString::fromLocal8Bit(watch->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // At least four lines: the header, two rows of 16 slots starting at slots 1 and 17, and at
    // least one line of changes.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "start code 0, 32 slots");
    EXPECT_TRUE(lines[1].startsWith("  1: "));
    EXPECT_TRUE(lines[2].startsWith(" 17: "));
    const QRegularExpression changes("^\\d+=\\d+( \\d+=\\d+)*$");
    for (qsizetype i = 3; i < lines.size(); ++i)
        EXPECT_TRUE(changes.match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST_F(QelTest, FirmwareRunsToItsOutcome) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.FUD");
    const QString foreign = dir.filePath("foreign.FUD");
    // qel-sim writes the test images: one carrying version 2.6.1, and one the unit refuses.
    ASSERT_EQ(QProcess::execute(QelSimPath(), {"make-image", "--version", "2.6.1", good}), 0);
    ASSERT_EQ(QProcess::execute(QelSimPath(), {"make-image", "--foreign", foreign}), 0);

    const Result ok = RunQel({"--simulate", "firmware", good}, env());
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    const QStringList lines = ok.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << ok.out.toStdString();
    // The progress output includes this line.
    EXPECT_TRUE(lines.contains("100 % Configuring.")) << ok.out.toStdString();
    // The last line names the new version and the one it replaced.
    EXPECT_TRUE(lines.last().startsWith("firmware 2.6.1 installed (was ")) << ok.out.toStdString();

    const Result refused = RunQel({"--simulate", "firmware", foreign}, env());
    EXPECT_EQ(refused.exitCode, 1);
    ASSERT_EQ(refused.errLines().size(), 1) << refused.err.toStdString();
    // A refused image ends with one error line naming the subcommand.
    EXPECT_TRUE(refused.errLines()[0].startsWith("qel: firmware: ")) << refused.err.toStdString();
}

}  // namespace
}  // namespace qeltest
