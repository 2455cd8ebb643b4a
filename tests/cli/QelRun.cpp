/*
 * Helpers that run qel and qel-sim as child processes for the command-line tests. RunQel runs qel
 * to its end with a given environment and standard input, keeping its exit code and both output
 * streams. StartQel leaves qel running so a test can read it and signal it. SimServer starts
 * qel-sim on a rig and collects the port lines it prints, which QelEnvironment hands to qel
 * through QELIO32_PORTS.
 */
#include "QelRun.h"

#include <QThread>

namespace qeltest {

// Empty parts are dropped, so the final newline does not add an empty line.
QStringList Result::errLines() const {
    return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QJsonDocument Result::json() const {
    return QJsonDocument::fromJson(out.toUtf8());
}

QString QelPath() {
    return QStringLiteral(QEL_PATH);
}

QString QelSimPath() {
    return QStringLiteral(QEL_SIM_PATH);
}

// The listed variables are removed so that settings from the calling shell, such as a driver, a
// port list or a trace file, cannot change which unit qel sees. An empty ports value leaves
// QELIO32_PORTS absent rather than empty.
QProcessEnvironment QelEnvironment(const QString& home, const QString& ports) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QELIO32_DRIVER",
                             "QELIO32_SIM_RIG", "QELIO32_PORTS", "QELIO32_TRACE"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    if (!ports.isEmpty()) env.insert(QStringLiteral("QELIO32_PORTS"), ports);
    return env;
}

Result RunQel(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QelPath(), args);
    Result r;
    // A process that never starts yields the default Result: exit code -1 and no output.
    if (!p.waitForStarted()) return r;
    p.write(input);
    // Closing standard input gives qel end of file, so commands that read levels from it can
    // finish.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash reports -1 instead of an exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

std::unique_ptr<QProcess> StartQel(const QStringList& args, const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(QelPath(), args);
    p->waitForStarted();
    return p;
}

// Reads for up to 10 s per wait until at least one line has arrived; if none comes, ports_ stays
// empty.
SimServer::SimServer(const QString& rig) {
    process_.start(QelSimPath(), {QStringLiteral("--rig"), rig});
    if (!process_.waitForStarted()) return;
    QStringList lines;
    // One PATH=NAME line per unit; the rigs used here have one unit.
    while (lines.isEmpty() && process_.waitForReadyRead(10000)) {
        while (process_.canReadLine())
            lines << QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ports_ = lines.join(QLatin1Char(';'));
}

// Asks qel-sim to end, and kills it if it has not ended within 5 s.
SimServer::~SimServer() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

}  // namespace qeltest
