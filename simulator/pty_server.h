// Serves a rig's units on pseudo-terminals, so that a program using the serial backend
// talks to them through the operating system as to units on USB.
//
// A unit can be pulled and put back, on demand or on the rig's unplug schedule: pulled,
// its pseudo-terminal is closed (the path goes away and an open one hangs up) and the
// unit loses its power; put back, it gets a new pseudo-terminal. With a link directory,
// each unit is served under a fixed name there (a symbolic link to its pseudo-terminal,
// gone while the unit is), so it comes back under the same path, as a replugged unit
// comes back under the same device name.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "rig.h"

namespace qelsim {

class PtyServer {
  public:
    // `linkDir`: an existing directory for the units' fixed names, or empty for none.
    explicit PtyServer(Rig& rig, std::string linkDir = "")
        : rig_(rig), linkDir_(std::move(linkDir)) {}
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // One pseudo-terminal per unit; false and a message when the system refuses one.
    bool Open(std::string* error);
    // "PATH=NAME" for each unit, in rig order; PATH is the fixed name with a link
    // directory, else the pseudo-terminal as first opened.
    std::vector<std::string> PortLines() const;
    // Answers requests until `stop` becomes true (looked at every 100 ms at most). Each
    // change of `toggles` (say, from a signal handler) pulls every unit that is in and
    // puts back every unit that is out.
    void Serve(const std::atomic<bool>& stop, const std::atomic<unsigned>* toggles = nullptr);

    // On demand, from any thread; Serve carries it out within its next turn (100 ms).
    void Unplug(size_t unit);
    void Replug(size_t unit);
    // Whether the unit is served now (false while pulled, on demand or by the schedule).
    bool Present(size_t unit) const;

  private:
    using Steady = std::chrono::steady_clock;
    struct Pty {
        int master = -1;
        int slave = -1;  // kept open so the terminal stays up between clients
        std::string path;
        std::string link;  // the fixed name, or empty
        UnitPort* port = nullptr;
        std::deque<std::pair<Steady::time_point, uint8_t>> out;
        Steady::time_point lastIn;
        bool pulled = false;  // asked for (Unplug, toggles)
    };
    bool OpenPty(Pty& p, std::string* error);
    void ClosePty(Pty& p);
    // Brings each unit to what is asked and scheduled at `now`; returns the next moment
    // the schedule changes something.
    Steady::time_point Follow(Steady::time_point now);
    void Receive(Pty& p);
    void Transmit(Pty& p);

    Rig& rig_;
    std::string linkDir_;
    std::vector<Pty> ptys_;
    mutable std::mutex mutex_;  // guards `pulled` and the open state seen by Present
    Steady::time_point start_;
};

}  // namespace qelsim
