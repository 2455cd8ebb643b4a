// The subcommands of qel: their names, help texts and what runs them.
#pragma once

#include "Args.h"
#include "ConsoleUi.h"

#include <QString>

#include <vector>

namespace qel::cli {

// Options every subcommand takes.
struct Options {
    bool json = false;
    QString port;  // number or name; empty: the only unit
    int retries = 2;
};

struct Context {
    Options options;
    ConsoleUi& ui;
};

struct Command {
    const char* name;
    const char* summary;  // one line for the overview
    const char* usage;    // the whole --help text of the subcommand
    int (*run)(Context&, Args&);
};

const std::vector<Command>& Commands();

// The subcommands, each in the file of its group.
int RunPorts(Context& context, Args& args);
int RunInfo(Context& context, Args& args);
int RunOut(Context& context, Args& args);
int RunIn(Context& context, Args& args);
int RunTiming(Context& context, Args& args);
int RunFirmware(Context& context, Args& args);
int RunDiscover(Context& context, Args& args);
int RunPids(Context& context, Args& args);
int RunGet(Context& context, Args& args);
int RunSet(Context& context, Args& args);
int RunIdentify(Context& context, Args& args);
int RunPatch(Context& context, Args& args);
int RunSnapshot(Context& context, Args& args);
int RunRestore(Context& context, Args& args);
int RunDiff(Context& context, Args& args);
int RunSensors(Context& context, Args& args);
int RunStatus(Context& context, Args& args);

}  // namespace qel::cli
