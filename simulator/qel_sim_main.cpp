// qel-sim: serves simulated units on pseudo-terminals, one "PATH=NAME" line per unit on
// standard output (ready for QELIO32_PORTS), until it is ended; or writes firmware images.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "make_image_command.h"
#include "pty_server.h"
#include "rig.h"

namespace {

// Set by the ending signals and read by Serve's loop; atomics keep the handlers to plain flag
// updates.
std::atomic<bool> g_stop{false};
std::atomic<unsigned> g_toggles{0};

void OnSignal(int) {
    g_stop = true;
}

// Each SIGUSR1 adds one; PtyServer::Serve looks only at whether the count changed by an odd
// number.
void OnToggle(int) {
    g_toggles.fetch_add(1);
}

constexpr const char* kUsage =
    "usage: qel-sim [--rig NAME|FILE] [--links DIR]\n"
    "                                     serve the rig's units on pseudo-terminals\n"
    "       qel-sim --list-rigs\n"
    "       qel-sim make-image [--records N] [--model M] [--version X.Y.Z] [--build B]\n"
    "                          [--corrupt] [--foreign] OUT\n"
    "The rig defaults to QELIO32_SIM_RIG, or \"default\".\n"
    "Each unit is served as DIR/ttyQEL0, DIR/ttyQEL1, ... (a link to its pseudo-terminal);\n"
    "without --links, DIR is a fresh directory under $TMPDIR (or /tmp), removed at the end.\n"
    "Unplugging: SIGUSR1 pulls every unit that is in and puts back every unit that is out\n"
    "(kill -USR1 PID); a rig line \"unit NAME unplug=EVERY:FOR\" pulls that unit every\n"
    "EVERY for FOR (e.g. unplug=30s:3s). A pulled unit's link and pseudo-terminal go away\n"
    "and it loses its power; put back, it comes back under the same link.\n";

// A fresh directory for the units' links, or empty (and a message) when none can be made.
std::string MakeLinkDir() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qel-sim-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so on success pattern holds the new directory's name.
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "qel-sim: cannot make a directory " << pattern << "\n";
        return "";
    }
    return pattern;
}

int Serve(const std::string& rigName, std::string linkDir) {
    std::string error;
    std::optional<qelsim::Rig> rig = qelsim::Rig::Load(rigName, &error);
    if (!rig) {
        std::cerr << "qel-sim: " << error << "\n";
        // A rig that cannot be loaded ends with 2, as a usage fault does; failures while serving
        // end with 1.
        return 2;
    }
    const bool ownDir = linkDir.empty();
    // Only a directory made here is removed at the end; one given with --links is left in place.
    if (ownDir && (linkDir = MakeLinkDir()).empty()) return 1;
    int result = 0;
    {
        // The server lives in this block so that its destructor closes the ptys and removes the
        // links before the directory is removed.
        qelsim::PtyServer server(*rig, linkDir);
        if (server.Open(&error)) {
            for (const std::string& line : server.PortLines())
                std::cout << line << "\n";
            // Flushed before serving, so a reader of the pipe gets the port lines before any
            // request can be made.
            std::cout.flush();
            // Handlers are installed only after the port lines are out; a signal before then has
            // its default effect.
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
            std::signal(SIGHUP, OnSignal);
            std::signal(SIGUSR1, OnToggle);
            server.Serve(g_stop, &g_toggles);
        } else {
            std::cerr << "qel-sim: " << error << "\n";
            result = 1;
        }
    }  // the links go with the server
    // rmdir succeeds only on an empty directory, which holds once the server has unlinked each
    // link.
    if (ownDir) ::rmdir(linkDir.c_str());
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "make-image") {
        // make-image must be the first argument; every argument after it goes to that command.
        return qelsim::RunMakeImage({args.begin() + 1, args.end()}, std::cerr);
    }
    const char* env = std::getenv("QELIO32_SIM_RIG");
    // A non-empty QELIO32_SIM_RIG replaces the default, and --rig replaces both.
    std::string rig = env && *env ? env : qelsim::kDefaultRig;
    std::string links;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rig" && i + 1 < args.size()) {
            rig = args[++i];
        } else if (args[i] == "--links" && i + 1 < args.size() && !args[i + 1].empty()) {
            links = args[++i];
        } else if (args[i] == "--list-rigs") {
            for (const auto& name : qelsim::Rig::RigNames())
                std::cout << name << "\n";
            return 0;
        } else {
            std::cerr << kUsage;
            // --help prints the usage and succeeds; any other unknown argument ends with 2.
            return args[i] == "--help" ? 0 : 2;
        }
    }
    return Serve(rig, links);
}
