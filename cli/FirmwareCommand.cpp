// qel firmware FILE: reprograms the unit from an image file and follows the run to its
// end, as the upgrade window does: a progress bar on a terminal, plain lines otherwise.
#include "Commands.h"
#include "Interrupt.h"
#include "Output.h"
#include "Unit.h"

#include "core/Client.h"
#include "core/ErrTrap.h"
#include "core/ProgressWatch.h"

#include <QFileInfo>

#include <unistd.h>

#include <cstdio>
#include <thread>

namespace qel::cli {
namespace {

constexpr int kBarWidth = 40;

// Progress on a terminal: one line redrawn in place, finished with a line break.
class ProgressLine {
  public:
    explicit ProgressLine(bool terminal) : terminal_(terminal) {}
    ~ProgressLine() { finish(); }

    void show(int percent, const QString& status) {
        if (terminal_) {
            const int filled = percent * kBarWidth / 100;
            const QString bar =
                QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('-'));
            std::fprintf(stdout, "\r[%s] %3d %% %-16s", bar.toLatin1().constData(), percent,
                         status.toLocal8Bit().constData());
            std::fflush(stdout);
            drawn_ = true;
            return;
        }
        // Plain lines: each new status, and every tenth percent.
        if (status.isEmpty()) return;
        if (status != lastStatus_ || percent / 10 != lastPercent_ / 10) {
            PrintLine(QStringLiteral("%1 % %2").arg(percent).arg(status.trimmed()));
            lastStatus_ = status;
            lastPercent_ = percent;
        }
    }

    void finish() {
        if (drawn_) {
            std::fputs("\n", stdout);
            std::fflush(stdout);
            drawn_ = false;
        }
    }

  private:
    bool terminal_;
    bool drawn_ = false;
    QString lastStatus_;
    int lastPercent_ = -1;
};

}  // namespace

int RunFirmware(Context& context, Args& args) {
    const QStringList operands = args.operands();
    if (operands.size() != 1) UsageError(QStringLiteral("firmware takes one image FILE"));
    const QString file = operands.front();
    if (!QFileInfo(file).isFile()) Failed(QStringLiteral("no image file \"%1\"").arg(file));

    Unit unit(context.ui, QStringLiteral("firmware"));
    unit.open(context.options.port);
    const QString before = unit.call(QStringLiteral("cannot read the firmware version"),
                                     [] { return Client::QEL_GetFirmwareRev(); });
    unit.call(QStringLiteral("cannot start the upload of \"%1\"").arg(file),
              [&] { Client::QEL_ReProgram(QFileInfo(file).absoluteFilePath()); });

    // From here the library writes the image in the background; stopping half-way would
    // leave the unit without firmware, so Ctrl-C only says so.
    InterruptWatch interrupt;
    bool told = false;
    ProgressWatch watch;
    ProgressLine line(isatty(STDOUT_FILENO) == 1);
    while (!watch.ended()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ProgressWatch::kPollMs));
        if (interrupt.interrupted() && !told) {
            line.finish();
            std::fputs(
                "qel: firmware: the upload cannot be stopped safely; it goes on to its end\n",
                stderr);
            told = true;
        }
        int32_t progress = 0;
        try {
            progress = Client::QEL_ProgStatus();
        } catch (const PluginError& e) {
            line.finish();
            unit.fail(QStringLiteral("the upload failed"), e);
        }
        watch.Tick(progress);
        line.show(watch.bar(), watch.statusText());
    }
    line.finish();
    switch (watch.outcome()) {
        case ProgressWatch::Outcome::Success: {
            const QString after =
                unit.call(QStringLiteral("the upload ended, but the unit does not answer"),
                          [] { return Client::QEL_GetFirmwareRev(); });
            PrintLine(QStringLiteral("firmware %1 installed (was %2)").arg(after, before));
            return kExitOk;
        }
        case ProgressWatch::Outcome::Error:
            Failed(QStringLiteral("the unit refused the image: ") + watch.statusText().trimmed());
        case ProgressWatch::Outcome::TimedOut:
        case ProgressWatch::Outcome::Running:
            break;
    }
    Failed(QStringLiteral("the upload stalled (Timed Out)"));
}

}  // namespace qel::cli
