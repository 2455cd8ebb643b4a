// qel when things go wrong on the way, as a person meets it: the unit pulled while a
// command runs, a fixture that does not answer (retried, then reported), Ctrl-C during
// a firmware upload on a terminal, a rig patched past its ends, and a snapshot that
// names a fixture the line no longer has.
#include "QelRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace qeltest {
namespace {

class QelFaultTest : public ::testing::Test {
  protected:
    QProcessEnvironment env(const QString& ports = {}) const {
        return QelEnvironment(home_.path(), ports);
    }
    QTemporaryDir home_;
    QTemporaryDir files_;

    QString writeFile(const QString& name, const QByteArray& text) {
        const QString path = files_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
};

struct Watch {
    const char* rig;
    QStringList args;
    const char* command;
};

// The unit goes away while a watch reads from it: the watch ends with one line and
// exit 1, and the unit put back serves the next command.
TEST_F(QelFaultTest, AUnitPulledMidCommandEndsItWithOneLine) {
    const Watch cases[] = {
        {"default", {"sensors", "Upstage haze", "--watch"}, "sensors"},
        {"default", {"in", "--watch", "--json"}, "in"},
    };
    for (const Watch& c : cases) {
        SimServer sim(c.rig);
        ASSERT_FALSE(sim.ports().isEmpty());
        const QProcessEnvironment e = env(sim.ports());
        std::unique_ptr<QProcess> watch = StartQel(c.args, e);
        ASSERT_TRUE(watch->waitForReadyRead(20000)) << c.command;
        ::kill(static_cast<pid_t>(sim.pid()), SIGUSR1);
        ASSERT_TRUE(watch->waitForFinished(30000)) << c.command;
        EXPECT_EQ(watch->exitStatus(), QProcess::NormalExit) << c.command;
        EXPECT_EQ(watch->exitCode(), 1) << c.command;
        const QStringList lines =
            QString::fromLocal8Bit(watch->readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << c.command << "\n" << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("qel: %1: ").arg(c.command)))
            << lines[0].toStdString();

        ::kill(static_cast<pid_t>(sim.pid()), SIGUSR1);
        QThread::msleep(500);
        const Result info = RunQel({"info", "--json"}, e);
        EXPECT_EQ(info.exitCode, 0) << c.command << "\n" << info.err.toStdString();
        EXPECT_EQ(info.json().object()["name"].toString(), "DMX-QEL");
    }
}

// Frames the library wrote to the unit, from its protocol trace.
int FramesWritten(const QString& trace) {
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    int written = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        written += line.simplified().split(' ').value(1) == "W" ? 1 : 0;
    return written;
}

// A unit that does not answer: the request goes out once and then once per retry
// allowed, and the failure is reported once, after the last.
TEST_F(QelFaultTest, AnUnansweredRequestIsRetriedThenReported) {
    const QString rig = writeFile("silent.rig", "unit \"DMX-QEL\"\ndisturb silence\n");
    QProcessEnvironment e = env();
    std::vector<int> frames;
    for (const int retries : {0, 1, 3}) {
        const QString trace = files_.filePath(QStringLiteral("trace-%1").arg(retries));
        e.insert("QELIO32_TRACE", trace);
        const Result r = RunQel({"--rig", rig, "--retries", QString::number(retries), "info"}, e);
        EXPECT_EQ(r.exitCode, 1) << retries;
        EXPECT_EQ(r.err, "qel: info: cannot read the unit's name: Local device is not responding\n")
            << retries;
        EXPECT_TRUE(r.out.isEmpty());
        frames.push_back(FramesWritten(trace));
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 4}));
}

// Runs qel on a pseudo-terminal, as in a terminal window: standard output and error on
// the terminal, SIGINT sent once `interruptAfter` appears. Returns everything shown.
struct TerminalRun {
    int exitCode = -1;
    QByteArray shown;
    bool settingsKept = false;  // the terminal's modes after as before
};

TerminalRun RunOnTerminal(const QStringList& args, const QProcessEnvironment& env,
                          const QByteArray& interruptAfter) {
    TerminalRun run;
    std::vector<QByteArray> words{QelPath().toLocal8Bit()};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<QByteArray> vars;
    for (const QString& v : env.toStringList())
        vars.push_back(v.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (QByteArray& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return run;
    if (child == 0) {
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    termios before{};
    tcgetattr(master, &before);
    bool sent = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has ended and closed the terminal
        run.shown.append(buffer, n);
        if (!sent && run.shown.contains(interruptAfter)) {
            kill(child, SIGINT);
            sent = true;
        }
    }
    termios after{};
    tcgetattr(master, &after);
    run.settingsKept = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                       before.c_lflag == after.c_lflag;
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Ctrl-C while the image is written: the upload is not cut short (that would leave the
// unit without firmware), the person is told so on a line of its own below the bar,
// and the unit answers with its new firmware afterwards.
TEST_F(QelFaultTest, CtrlCDuringFirmwareLeavesTheUnitAndTerminalInOrder) {
    const QString image = files_.filePath("new.FUD");
    ASSERT_EQ(QProcess::execute(QelSimPath(),
                                {"make-image", "--records", "64", "--version", "2.7.3", image}),
              0);
    // Slow enough records that the interrupt lands mid-upload.
    SimServer sim(writeFile("slow.rig", "unit \"DMX-QEL\" flash=20ms:500ms\n"));
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());

    const TerminalRun run = RunOnTerminal({"firmware", image}, e, "[#");
    EXPECT_EQ(run.exitCode, 0) << run.shown.toStdString();
    EXPECT_TRUE(run.settingsKept);
    const QString shown = QString::fromLocal8Bit(run.shown);
    // The bar is redrawn in place, then ended before the message and the outcome.
    EXPECT_TRUE(shown.contains("\r[")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(
        "\r\nqel: firmware: the upload cannot be stopped safely; it goes on to its end\r\n"))
        << shown.toStdString();
    EXPECT_TRUE(QRegularExpression("\\r\\nfirmware 2\\.7\\.3 installed \\(was [^)]+\\)\\r\\n$")
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();

    const Result info = RunQel({"info", "--json"}, e);
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_EQ(info.json().object()["firmware"].toString(), "2.7.3");
}

// A fixture never given an address, and one whose footprint runs past the universe.
TEST_F(QelFaultTest, PatchFlagsFixturesWithoutAnAddressOrPastTheEnd) {
    const QString rig = writeFile("patch.rig",
                                  "unit \"DMX-QEL\"\n"
                                  "fixture minimal uid=7FF3:00000001 address=0\n"
                                  "fixture minimal uid=7FF3:00000002 address=510\n"
                                  "fixture minimal uid=7FF3:00000003 address=20\n");
    const Result json = RunQel({"--rig", rig, "patch", "--json"}, env());
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray rows = json.json().array();
    ASSERT_EQ(rows.size(), 3) << json.out.toStdString();
    const struct {
        const char* uid;
        int start;
        int last;
        QJsonArray notes;
    } expected[] = {
        {"7FF3:00000003", 20, 23, {}},
        {"7FF3:00000002", 510, 513, {"runs past slot 512"}},
        {"7FF3:00000001", 0, 0, {"no address"}},
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = rows[i].toObject();
        EXPECT_EQ(o["uid"].toString(), expected[i].uid) << i;
        EXPECT_EQ(o["start_address"].toInt(), expected[i].start) << i;
        EXPECT_EQ(o["footprint"].toInt(), 4) << i;
        EXPECT_EQ(o["last_slot"].toInt(), expected[i].last) << i;
        EXPECT_EQ(o["notes"].toArray(), expected[i].notes) << i;
    }

    const Result plain = RunQel({"--rig", rig, "patch"}, env());
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const QStringList lines = plain.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << plain.out.toStdString();
    EXPECT_EQ(lines[1].simplified(), "20 4 23 3 7FF3:00000003");
    EXPECT_EQ(lines[2].simplified(), "510 4 513 2 7FF3:00000002 !! runs past slot 512");
    EXPECT_EQ(lines[3].simplified(), "- 4 - 1 7FF3:00000001 !! no address");
}

// The snapshot, written to standard output, holds every fixture; restored with one
// fixture gone from the line and another added, the personality changed since is set
// back, and the one line says which fixture was not there and how much was set.
TEST_F(QelFaultTest, RestoreSaysWhatWasAndWasNotSet) {
    SimServer sim("default");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());

    const Result snap = RunQel({"snapshot"}, e);
    ASSERT_EQ(snap.exitCode, 0) << snap.err.toStdString();
    QJsonObject root = snap.json().object();
    EXPECT_EQ(root["format"].toString(), "qel-snapshot");
    EXPECT_EQ(root["version"].toInt(), 1);
    QJsonArray fixtures = root["fixtures"].toArray();
    ASSERT_EQ(fixtures.size(), 4) << snap.out.toStdString();
    QJsonObject spot;
    for (qsizetype i = 0; i < fixtures.size(); ++i) {
        if (fixtures[i].toObject()["uid"] == "7FF1:00000575") spot = fixtures[i].toObject();
        if (fixtures[i].toObject()["uid"] == "7FF3:00000004") fixtures.removeAt(i--);
    }
    EXPECT_EQ(spot, (QJsonObject{{"uid", "7FF1:00000575"},
                                 {"label", "Stage left spot"},
                                 {"start_address", 1},
                                 {"personality", 1}}));
    fixtures.append(QJsonObject{
        {"uid", "7FF3:0000BEEF"}, {"label", "Gone"}, {"start_address", 40}, {"personality", 1}});
    root["fixtures"] = fixtures;
    const QString file = writeFile("edited.json", QJsonDocument(root).toJson());

    ASSERT_EQ(RunQel({"set", "7FF1:00000575", "DMX_PERSONALITY", "2"}, e).exitCode, 0);
    Result diff = RunQel({"diff", file}, e);
    ASSERT_EQ(diff.exitCode, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.out,
              "7FF1:00000575  personality: 1 -> 2\n"
              "7FF3:0000BEEF  fixture: \"present\" -> \"missing\"\n"
              "7FF3:00000004  fixture: \"missing\" -> \"present\"\n");

    const Result restore = RunQel({"restore", file}, e);
    EXPECT_EQ(restore.exitCode, 1);
    EXPECT_EQ(restore.out, "set 7FF1:00000575 personality = 1\n");
    EXPECT_EQ(restore.err,
              "qel: restore: not on the line: 7FF3:0000BEEF; 1 setting of the others was "
              "restored\n");

    diff = RunQel({"diff", file, "--json"}, e);
    ASSERT_EQ(diff.exitCode, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.json().array(), (QJsonArray{QJsonObject{{"uid", "7FF3:0000BEEF"},
                                                           {"field", "fixture"},
                                                           {"snapshot", "present"},
                                                           {"now", "missing"}},
                                               QJsonObject{{"uid", "7FF3:00000004"},
                                                           {"field", "fixture"},
                                                           {"snapshot", "missing"},
                                                           {"now", "present"}}}))
        << diff.out.toStdString();
}

// A restore cut short by a refusal names what it set before and what it left.
TEST_F(QelFaultTest, ARestoreCutShortSaysWhatWasAndWasNotSet) {
    SimServer sim("default");
    ASSERT_FALSE(sim.ports().isEmpty());
    const QProcessEnvironment e = env(sim.ports());
    // Personalities go first, then addresses, then labels; the spot's 16 slots do not fit
    // from 512 on.
    const QString file = writeFile(
        "refused.json",
        "{\"format\": \"qel-snapshot\", \"version\": 1, \"fixtures\": ["
        "{\"uid\": \"7FF1:00000575\", \"label\": \"Stage left spot\", \"start_address\": 512, "
        "\"personality\": 1},"
        "{\"uid\": \"7FF1:00000A01\", \"label\": \"Haze\", \"start_address\": 500, "
        "\"personality\": 1}]}");
    ASSERT_EQ(RunQel({"set", "1", "DMX_PERSONALITY", "2"}, e).exitCode, 0);

    const Result r = RunQel({"restore", file}, e);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "set 7FF1:00000575 personality = 1\n");
    // The refusal's own words are the model's; around them, what was and was not set.
    EXPECT_TRUE(r.err.startsWith("qel: restore: cannot set 7FF1:00000575 start_address = 512: "))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith("; set: 7FF1:00000575 personality; not set: 7FF1:00000A01 label\n"))
        << r.err.toStdString();
    EXPECT_EQ(r.errLines().size(), 1);
    const Result label = RunQel({"get", "2", "DEVICE_LABEL"}, e);
    EXPECT_EQ(label.out, "Upstage haze\n");
}

}  // namespace
}  // namespace qeltest
