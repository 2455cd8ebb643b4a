/*
 * Serves each rig unit on its own pseudo-terminal from one polling loop. Open makes one Pty per
 * unit; Serve then loops, letting Follow close or reopen each pty by its pulled flag and its
 * unit's PlugSchedule, then polling the masters, feeding read bytes to the unit's port and queuing
 * the timed reply bytes, which Transmit writes once they are due. The mutex covers only the pulled
 * flags and the descriptors and path, so Unplug, Replug and Present can be called from other
 * threads while Serve's loop alone touches the queues and timestamps.
 */
#include "pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qelsim {

namespace {
// A request that stalls this long inside its frame is abandoned, as the unit's own
// receiver does.
constexpr auto kReceiverTimeout = std::chrono::seconds(1);
// Upper bound on one poll wait, which is also how often `stop`, the toggle counter and pulled
// flags are looked at.
constexpr auto kIdlePoll = std::chrono::milliseconds(100);
}  // namespace

PtyServer::~PtyServer() {
    for (Pty& p : ptys_)
        ClosePty(p);
}

bool PtyServer::OpenPty(Pty& p, std::string* error) {
    // Non-blocking, so the read loop in Receive ends at EAGAIN instead of waiting.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        *error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) close(master);
        return false;
    }
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0) {
        *error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        close(master);
        return false;
    }
    // The slave end is opened here and set to raw mode so bytes pass unchanged, with no echo or
    // line editing, whatever a client later opens.
    int slave = open(name, O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    {
        // Present reads master under this lock from other threads, so the new descriptors are
        // published under it too.
        std::lock_guard<std::mutex> lock(mutex_);
        p.master = master;
        p.slave = slave;
        p.path = name;
    }
    // The link comes last: whoever sees the path may find the unit present at once.
    if (!p.link.empty()) {
        // Any link left from an earlier run or an earlier pty is removed first, since symlink
        // refuses an existing name.
        unlink(p.link.c_str());
        if (symlink(name, p.link.c_str()) != 0) {
            *error = "cannot link " + p.link + ": " + std::strerror(errno);
            ClosePty(p);
            return false;
        }
    }
    return true;
}

void PtyServer::ClosePty(Pty& p) {
    if (!p.link.empty()) unlink(p.link.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    if (p.slave >= 0) close(p.slave);
    if (p.master >= 0) close(p.master);
    p.slave = p.master = -1;
    // Queued reply bytes belong to the closed terminal and must not reach the next one.
    p.out.clear();
}

bool PtyServer::Open(std::string* error) {
    for (size_t i = 0; i < rig_.UnitCount(); ++i) {
        Pty p;
        p.port = &rig_.Port(i);
        if (!linkDir_.empty()) p.link = linkDir_ + "/ttyQEL" + std::to_string(i);
        if (!OpenPty(p, error)) return false;
        // The Pty is copied into the vector only after opening succeeds; on failure Open returns
        // at once and the destructor closes only what was stored.
        ptys_.push_back(p);
    }
    return true;
}

std::vector<std::string> PtyServer::PortLines() const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < ptys_.size(); ++i) {
        const Pty& p = ptys_[i];
        // Without a link directory the path is the first pty's name, which changes when a pulled
        // unit is put back.
        lines.push_back((p.link.empty() ? p.path : p.link) + "=" + rig_.GetUnit(i).Identity().name);
    }
    return lines;
}

void PtyServer::Unplug(size_t unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    ptys_.at(unit).pulled = true;
}

void PtyServer::Replug(size_t unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    ptys_.at(unit).pulled = false;
}

bool PtyServer::Present(size_t unit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A pulled unit's pty is closed by Follow on the serving thread, so this turns false only on
    // Serve's next turn after Unplug.
    return ptys_.at(unit).master >= 0;
}

PtyServer::Steady::time_point PtyServer::Follow(Steady::time_point now) {
    Steady::time_point next = Steady::time_point::max();
    for (size_t i = 0; i < ptys_.size(); ++i) {
        Pty& p = ptys_[i];
        const PlugSchedule& plug = rig_.Plug(i);
        // Schedule times count from start_, which Serve sets; Follow before Serve would read them
        // against a default time point.
        const Duration since = now - start_;
        bool pulled = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pulled = p.pulled;
        }
        // A demand to pull wins over the schedule; a unit not pulled follows its schedule, which
        // keeps an inactive one present.
        const bool wanted = !pulled && plug.PresentAt(since);
        // Only active schedules bring the wake time forward; the rest leave it at max.
        if (plug.Active()) next = std::min(next, start_ + plug.NextChange(since));
        // Open means present, so nothing changes when the wanted state is already the actual one.
        if (wanted == (p.master >= 0)) continue;
        if (!wanted) {
            ClosePty(p);
            // Going away drops any half-received request and power-cycles the unit, so it comes
            // back as a freshly plugged unit would.
            p.port->ResetReceiver();
            p.port->GetUnit().PowerCycle();
            continue;
        }
        std::string error;
        if (!OpenPty(p, &error)) {
            // Stays away; the next turn tries again.
            std::fprintf(stderr, "qel-sim: %s\n", error.c_str());
            // A failed reopen is retried after a second, even when the schedule has no change due
            // sooner.
            next = std::min(next, now + std::chrono::seconds(1));
        }
    }
    return next;
}

void PtyServer::Receive(Pty& p) {
    uint8_t buffer[1024];
    for (;;) {
        ssize_t n = read(p.master, buffer, sizeof buffer);
        // Zero or an error, including EAGAIN on the non-blocking master, ends the drain of the
        // terminal.
        if (n <= 0) return;
        auto now = Steady::now();
        // A gap longer than the receiver timeout since the previous read drops any partial request
        // before the new bytes go in.
        if (now - p.lastIn > kReceiverTimeout) p.port->ResetReceiver();
        p.lastIn = now;
        for (const TimedByte& b : p.port->Write(buffer, static_cast<size_t>(n))) {
            // Each reply byte's offset is counted from this read's time; for example, a byte at 2
            // ms offset read at time T is due at T+2 ms.
            auto at = now + std::chrono::duration_cast<Steady::duration>(b.at);
            // Bytes leave in order even when a disturbance schedules them closer together.
            if (!p.out.empty()) at = std::max(at, p.out.back().first);
            p.out.emplace_back(at, b.value);
        }
    }
}

void PtyServer::Transmit(Pty& p) {
    auto now = Steady::now();
    uint8_t buffer[1024];
    size_t n = 0;
    // Only due bytes from the front are gathered, at most one buffer's worth per call; later ones
    // wait for a following turn.
    while (n < sizeof buffer && n < p.out.size() && p.out[n].first <= now) {
        buffer[n] = p.out[n].second;
        ++n;
    }
    if (n == 0) return;
    ssize_t written = write(p.master, buffer, n);
    // A partial write removes just the bytes taken; a failed one, such as EAGAIN, removes none and
    // they are tried again.
    if (written > 0) p.out.erase(p.out.begin(), p.out.begin() + written);
}

void PtyServer::Serve(const std::atomic<bool>& stop, const std::atomic<unsigned>* toggles) {
    std::vector<pollfd> fds(ptys_.size());
    // The unplug schedules count from here, not from Open.
    start_ = Steady::now();
    // Toggles counted before Serve starts are taken as the baseline and do nothing.
    unsigned toggled = toggles ? toggles->load() : 0;
    while (!stop.load()) {
        if (toggles && toggles->load() != toggled) {
            const unsigned seen = toggles->load();
            // Unsigned subtraction wraps, so the count of new toggles is right even past the
            // counter's limit; from 3 to 5 is two toggles, an even count, so no unit changes.
            const bool flip = (seen - toggled) % 2 == 1;  // two quick ones cancel out
            toggled = seen;
            std::lock_guard<std::mutex> lock(mutex_);
            for (Pty& p : ptys_)
                p.pulled = p.pulled != flip;
        }
        auto now = Steady::now();
        // Follow runs first each turn, so pulls and schedule changes take effect before the
        // descriptors are polled.
        auto wake = std::min(now + kIdlePoll, Follow(now));
        for (size_t i = 0; i < ptys_.size(); ++i) {
            // A pulled unit's master is -1, which poll ignores, leaving its revents zero.
            fds[i] = {ptys_[i].master, POLLIN, 0};
            if (ptys_[i].out.empty()) continue;
            // Bytes already due wait for room in the pty rather than a timeout, so a reader
            // that falls behind does not make this loop spin.
            if (ptys_[i].out.front().first <= now) {
                fds[i].events |= POLLOUT;
            } else {
                wake = std::min(wake, ptys_[i].out.front().first);
            }
        }
        // Rounded up: a wait cut to 0 ms would poll again and again until the byte is due.
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        // The poll result is not needed: every open pty is then read on POLLIN and offered its due
        // bytes whether or not it woke.
        poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(0, wait)));
        for (size_t i = 0; i < ptys_.size(); ++i) {
            // A pty closed in Follow has no descriptor to read or write this turn.
            if (ptys_[i].master < 0) continue;
            if (fds[i].revents & POLLIN) Receive(ptys_[i]);
            Transmit(ptys_[i]);
        }
    }
}

}  // namespace qelsim
