// Ctrl-C in the commands that run until stopped (--watch, a firmware upload): the
// signal only sets a flag, and the command ends at its next step with the unit released
// and the terminal's line finished.
#pragma once

namespace qel::cli {

class InterruptWatch {
  public:
    InterruptWatch();   // SIGINT and SIGTERM set the flag from now on
    ~InterruptWatch();  // the signals' earlier handling comes back
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool interrupted() const;
};

}  // namespace qel::cli
