// qel: the unit and its fixtures from the command line. Runs without a display: no
// window-system connection is made and no plugin settings are read or written.
#include "CliError.h"
#include "Commands.h"
#include "ConsoleUi.h"

#include "core/UiServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace qel::cli;

constexpr const char* kGlobalHelp =
    "Global options (before or after the subcommand):\n"
    "  --port N|NAME   the unit by port number or name (default: the only unit)\n"
    "  --simulate      the simulated unit instead of real units\n"
    "  --rig NAME|FILE the simulated rig (implies --simulate; qel-sim --list-rigs)\n"
    "  --retries N     retries of an exchange the unit did not answer (default 2)\n"
    "  --json          listings as JSON\n"
    "Exit status: 0 done, 1 failed (one line on standard error says what), 2 usage error.\n";

// Prints the command table, each name left-aligned in 10 columns, then the global options; Run
// sends it to standard output on request and to standard error on a bare invocation.
void PrintOverview(std::FILE* to) {
    std::fputs("usage: qel [OPTIONS] COMMAND [ARGS]\n\nCommands:\n", to);
    for (const Command& c : Commands())
        std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
    std::fputs("\n", to);
    std::fputs(kGlobalHelp, to);
    std::fputs("\n'qel COMMAND --help' describes a command.\n", to);
}

// Every failure leaves as one line on standard error, prefixed with the command name once one was
// recognised, e.g. "qel: timing: ...".
void PrintError(const QString& command, const QString& line) {
    const QString prefix = command.isEmpty()
                               ? QStringLiteral("qel: ")
                               : QStringLiteral("qel: ") + command + QStringLiteral(": ");
    std::fprintf(stderr, "%s%s\n", prefix.toLocal8Bit().constData(),
                 OneLine(line).toLocal8Bit().constData());
}

const Command* Find(const QString& name) {
    for (const Command& c : Commands()) {
        if (name == QLatin1String(c.name)) return &c;
    }
    return nullptr;
}

int Run(const QStringList& words) {
    QString commandName;
    try {
        // Global options are taken wherever they stand; the first word left names the
        // subcommand and the rest are its own.
        Args global(words);
        Options options;
        options.json = global.flag(QStringLiteral("--json"));
        bool simulate = global.flag(QStringLiteral("--simulate"));
        const std::optional<QString> rig = global.value(QStringLiteral("--rig"));
        // No --port leaves an empty string, which open reads as the only unit; --retries must lie
        // in 0 to 100 and defaults to 2.
        options.port = global.value(QStringLiteral("--port")).value_or(QString());
        options.retries = global.number(QStringLiteral("--retries"), 0, 100).value_or(2);
        const bool help =
            global.flag(QStringLiteral("--help")) || global.flag(QStringLiteral("-h"));

        QStringList rest = global.remaining();
        // "qel help timing" prints that command's usage; "qel help", "qel --help" or help naming
        // no known command print the overview to standard output with success; a bare "qel" prints
        // it to standard error as a usage error.
        if (rest.isEmpty() || rest.front() == QStringLiteral("help")) {
            if (rest.size() > 1) {
                if (const Command* c = Find(rest[1])) {
                    std::fputs(c->usage, stdout);
                    return kExitOk;
                }
            }
            if (help || !rest.isEmpty()) {
                PrintOverview(stdout);
                return kExitOk;
            }
            PrintOverview(stderr);
            return kExitUsage;
        }
        const Command* command = Find(rest.front());
        if (command == nullptr) {
            UsageError(QStringLiteral("unknown command \"%1\"").arg(rest.front()));
        }
        // commandName is set only here, so errors from global options or an unknown command carry
        // just "qel: " and point to qel --help.
        commandName = QLatin1String(command->name);
        rest.removeFirst();
        // --help anywhere among the words, with a command named, prints its usage before the
        // command parses anything.
        if (help) {
            std::fputs(command->usage, stdout);
            return kExitOk;
        }

        // Both variables must be set before the command first uses the library; --rig overwrites
        // any QELIO32_SIM_RIG already in the environment.
        if (rig) {
            simulate = true;
            setenv("QELIO32_SIM_RIG", rig->toLocal8Bit().constData(), 1);
        }
        // The library chooses its backend when it is first used, which is after this.
        if (simulate) setenv("QELIO32_DRIVER", "sim", 1);

        ConsoleUi ui(options.retries);
        qel::ScopedUi scoped(ui);
        Context context{options, ui};
        Args args(rest);
        // ui.finish hears success only for kExitOk; an exception still finishes it as a failure
        // before the outer handlers print the line.
        try {
            const int code = command->run(context, args);
            ui.finish(code == kExitOk);
            return code;
        } catch (...) {
            ui.finish(false);
            throw;
        }
    } catch (const CliError& e) {
        QString line = e.line();
        // Only usage errors get the help hint, naming the command when one was found, e.g. " (see
        // qel timing --help)".
        if (e.exitCode() == kExitUsage) {
            line += commandName.isEmpty() ? QStringLiteral(" (see qel --help)")
                                          : QStringLiteral(" (see qel %1 --help)").arg(commandName);
        }
        PrintError(commandName, line);
        return e.exitCode();
    } catch (const std::exception& e) {
        PrintError(commandName, QString::fromLocal8Bit(e.what()));
        return kExitFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList words = QCoreApplication::arguments();
    // Drops the program name so Run sees only the options and the command.
    words.removeFirst();
    return Run(words);
}
