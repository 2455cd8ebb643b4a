// Runs qel (and qel-sim) as a person does: a separate process, its output read back.
// The environment has no display, no Qt platform and an empty settings folder.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qeltest {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList errLines() const;
    QJsonDocument json() const;  // standard output parsed; null when it is not JSON
};

// The environment qel runs in: no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, and
// XDG_CONFIG_HOME / HOME in `home`. `ports` (PATH=NAME;...) goes to QELIO32_PORTS.
QProcessEnvironment QelEnvironment(const QString& home, const QString& ports = {});

// Runs qel with `args` and `input` on standard input, to its end (60 s at most).
Result RunQel(const QStringList& args, const QProcessEnvironment& env,
              const QByteArray& input = {});

// Starts qel without waiting for it.
std::unique_ptr<QProcess> StartQel(const QStringList& args, const QProcessEnvironment& env);

// qel-sim serving a rig on pseudo-terminals; ends with the object.
class SimServer {
  public:
    explicit SimServer(const QString& rig);
    ~SimServer();
    // "PATH=NAME;..." for QELIO32_PORTS; empty when the server did not start.
    const QString& ports() const { return ports_; }
    // For SIGUSR1, which pulls the unit out or puts it back.
    qint64 pid() const { return process_.processId(); }

  private:
    QProcess process_;
    QString ports_;
};

QString QelPath();
QString QelSimPath();

}  // namespace qeltest
