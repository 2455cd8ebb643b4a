/*
 * Holds the subcommand table: each entry pairs a name and a one-line summary with a usage text and
 * the Run function that carries the subcommand out. The table is built once and handed out by
 * reference, so every caller reads the same seventeen entries in the order written here, from
 * ports to diff. Nothing is checked when the table is built: names, texts and functions are taken
 * as they stand.
 */
#include "Commands.h"

namespace qel::cli {

// Returns a reference to a function-local static rather than a copy. The vector is built on the
// first call, and the language makes that construction happen once even when threads reach it
// together. It then lives until the program ends, so a caller may hold the reference, or pointers
// to entries, for the whole run.
const std::vector<Command>& Commands() {
    // Each usage text is one string made of adjacent literals, each piece ending in a line break,
    // so it prints as whole lines. Identify is the only entry whose text is a bare usage line; out
    // gives three usage forms. The texts spell out the conventions the subcommands share: a
    // fixture named by index, UID as AAAA:BBBBBBBB or label, --sub N for a sub-device, --json for
    // JSON output, slots 1 to 512 and levels 0 to 255. Timing applies its settings in the fixed
    // order rate, break, mark, rdm-timeout.
    static const std::vector<Command> kCommands{
        {"ports", "list the units the library sees",
         "usage: qel ports [--json]\n"
         "Lists the units on USB (or on the simulated rig): port number and name.\n",
         RunPorts},
        {"info", "name, model, firmware version and build, serial and UID of the unit",
         "usage: qel info [--port N|NAME] [--json]\n"
         "Shows the unit's name, model, hardware revision, firmware version and build,\n"
         "serial number and RDM UID (as AAAA:BBBBBBBB).\n",
         RunInfo},
        {"out", "set output levels",
         "usage: qel out SLOT=LEVEL...      replace these slots (1-512) with these levels (0-255)\n"
         "       qel out --frame            send a whole frame: levels from standard input,\n"
         "                                  separated by spaces, commas or line breaks\n"
         "       qel out --stop             stop sending\n"
         "The unit keeps sending the frame it was last given; SLOT=LEVEL changes slots of\n"
         "that frame (a unit that is not sending starts with --frame).\n",
         RunOut},
        {"in", "show the DMX universe the unit receives",
         "usage: qel in [--watch] [--json]\n"
         "Prints the received universe: start code, slot count and the levels, 16 to a\n"
         "line, each line headed by its first slot. With --watch, prints the universe once\n"
         "and then the slots that change, as SLOT=LEVEL, until Ctrl-C (with --json: one\n"
         "JSON document per line, the universe and then {\"changes\": {SLOT: LEVEL}}).\n",
         RunIn},
        {"timing", "show or set the DMX frame timing and the RDM response time-out",
         "usage: qel timing [--rate FPS] [--break US] [--mark US] [--rdm-timeout MS] [--json]\n"
         "Without options shows each setting's current value and the unit's limits. With\n"
         "options sets them, in the order rate, break, mark, rdm-timeout, after checking\n"
         "every value against the unit's limits (nothing is set when one is outside), then\n"
         "shows what the unit made of them (a new rate may shorten the time-out).\n",
         RunTiming},
        {"firmware", "reprogram the unit from a firmware image file",
         "usage: qel firmware FILE\n"
         "Uploads the image and follows the run to its end: a progress bar on a terminal,\n"
         "a line per step otherwise. Ctrl-C does not stop an upload that has begun: a unit\n"
         "left half-programmed would not start.\n",
         RunFirmware},
        {"discover", "find the fixtures on the RDM line and list them",
         "usage: qel discover [--json]\n"
         "Runs RDM discovery on the unit's line and lists each fixture: index, UID\n"
         "(AAAA:BBBBBBBB), DMX start address, footprint, personality (used/count),\n"
         "sub-device count, manufacturer, model and label.\n",
         RunDiscover},
        {"pids", "list the parameters a fixture supports",
         "usage: qel pids DEVICE [--sub N] [--json]\n"
         "DEVICE is a fixture's index (as discover lists it), UID or label. Lists the\n"
         "parameters the fixture (or its sub-device N) supports, with their names.\n",
         RunPids},
        {"get", "read a parameter of a fixture",
         "usage: qel get DEVICE PID [VALUE] [--sub N] [--json]\n"
         "PID by its name (any case), its number (decimal, 0x or $ hexadecimal) or, for a\n"
         "manufacturer parameter, the name the fixture gives it. VALUE, for the parameters\n"
         "that take one in a GET, is typed as the parameter takes it.\n",
         RunGet},
        {"set", "set a parameter of a fixture",
         "usage: qel set DEVICE PID VALUE [--sub N] [--broadcast]\n"
         "VALUE is typed as the parameter takes it: a number, a text, on/off, or a date\n"
         "(YYYY-MM-DDTHH:MM:SS). --broadcast sends it to every fixture on the line.\n",
         RunSet},
        {"identify", "switch a fixture's identify mode on or off",
         "usage: qel identify DEVICE on|off\n", RunIdentify},
        {"sensors", "a fixture's sensors, scaled to their units",
         "usage: qel sensors DEVICE [--sub N] [--watch] [--json]\n"
         "Each sensor: number, description, present value and unit, its normal range and\n"
         "type. With --watch, then each reading that changes (every second) until Ctrl-C.\n",
         RunSensors},
        {"status", "a fixture's status messages, their texts filled",
         "usage: qel status DEVICE [--sub N] [--json]\n"
         "The advisories, warnings and errors the fixture reports: type, message ID and\n"
         "text. With --sub N, those of sub-device N only.\n",
         RunStatus},
        {"patch", "the DMX patch of the line, with overlaps and missing addresses flagged",
         "usage: qel patch [--json]\n"
         "Every fixture's start address, footprint and last slot in address order;\n"
         "overlapping footprints and fixtures with a footprint but no address are flagged.\n",
         RunPatch},
        {"snapshot", "write the rig's labels, addresses and personalities as JSON",
         "usage: qel snapshot [FILE]\n"
         "Writes every fixture's UID, label, DMX start address and personality as JSON to\n"
         "FILE (standard output without one).\n",
         RunSnapshot},
        {"restore", "set the rig back to a snapshot",
         "usage: qel restore FILE\n"
         "Sets every fixture of the snapshot that differs back to its personality, start\n"
         "address and label (fixtures matched by UID) and prints each setting made. A\n"
         "failure says what was set and what was not.\n",
         RunRestore},
        {"diff", "list what changed since a snapshot",
         "usage: qel diff FILE [--json]\n"
         "One line per change: UID, field, the snapshot's value -> the value now; fixtures\n"
         "missing from the line or new on it. Nothing when the rig matches.\n",
         RunDiff},
    };
    // Because the vector is static, this reference stays valid after the call returns. No entry is
    // added or removed at run time, so every call returns the same seventeen commands in the same
    // order.
    return kCommands;
}

}  // namespace qel::cli
