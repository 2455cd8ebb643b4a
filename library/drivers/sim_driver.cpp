/*
 * Simulates the units of a qelsim::Rig behind the Driver interface; it is built only with
 * QELIO_WITH_SIM. Each unit has a Slot holding its open handle, a queue of reply bytes stamped
 * with arrival times on the active clock, and its pull state. Write passes requests to the rig
 * port and queues the timed answers, and Read hands out bytes whose time has come. Each call first
 * applies scheduled absences through Follow. A unit pulled this way or by Unplug drops its queue,
 * and its open handle fails with an I/O error until it is closed or reopened.
 */
#include "drivers/sim_driver.h"

#ifdef QELIO_WITH_SIM

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "notifier.h"

namespace qelio {

// The rig is named by QELIO32_SIM_RIG or the default. A rig that fails to load is replaced by one
// parsed from empty text, so a driver is always built, with no units.
std::unique_ptr<Driver> MakeSimDriver() {
    const char* env = std::getenv("QELIO32_SIM_RIG");
    std::string name = env && *env ? env : qelsim::kDefaultRig;
    std::string error;
    std::optional<qelsim::Rig> rig = qelsim::Rig::Load(name, &error);
    if (!rig) {
        Diagnose("QELIO32_SIM_RIG: " + error + "; the simulated rig has no units");
        rig = qelsim::Rig::Parse("", &error);
    }
    return std::make_unique<SimDriver>(std::move(*rig));
}

// start_ is the rig's time zero, and plug schedules are measured from it. SetSource makes rig time
// follow the active clock, so a test clock drives the rig as well.
SimDriver::SimDriver(qelsim::Rig rig)
    : rig_(std::move(rig)), start_(ActiveClock().Now()), slots_(rig_.UnitCount()) {
    rig_.Time()->SetSource([] { return ActiveClock().Now().time_since_epoch(); });
}

SimDriver* ActiveSimDriver() {
    return dynamic_cast<SimDriver*>(&ActiveDriver());
}

// Runs with mutex_ held. An open handle becomes severed, queued and in-flight bytes are dropped,
// and the unit is power-cycled. Waiting readers are woken so that they see the severed state.
void SimDriver::Pull(size_t unit) {
    Slot& s = slots_[unit];
    s.severed = s.handle != 0;
    s.rx.clear();
    rig_.Port(unit).ResetReceiver();
    rig_.GetUnit(unit).PowerCycle();
    changed_.notify_all();
}

// AbsencesBegun counts the scheduled absences begun by now, and each new one pulls the unit once.
// For example, a count going from 0 to 1 pulls the unit, and later calls that still see 1 do
// nothing. A unit already pulled by hand is not pulled again.
void SimDriver::Follow(Clock::TimePoint now) {
    for (size_t u = 0; u < slots_.size(); ++u) {
        const int64_t begun = rig_.Plug(u).AbsencesBegun(now - start_);
        if (begun > slots_[u].absences) {
            slots_[u].absences = begun;
            if (!slots_[u].pulled) Pull(u);
        }
    }
}

bool SimDriver::PresentLocked(size_t unit, Clock::TimePoint now) const {
    return !slots_[unit].pulled && rig_.Plug(unit).PresentAt(now - start_);
}

void SimDriver::Unplug(size_t unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    Follow(ActiveClock().Now());
    if (slots_.at(unit).pulled) return;
    slots_[unit].pulled = true;
    Pull(unit);
}

// Leaves severed as it is, so a handle from before the pull still fails and the unit must be
// opened again.
void SimDriver::Replug(size_t unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.at(unit).pulled = false;
    changed_.notify_all();
}

// Returns true when the unit ends up pulled.
bool SimDriver::ToggleUnplugged(size_t unit) {
    bool pulled = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pulled = slots_.at(unit).pulled;
    }
    if (pulled) {
        Replug(unit);
    } else {
        Unplug(unit);
    }
    return !pulled;
}

bool SimDriver::Present(size_t unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::TimePoint now = ActiveClock().Now();
    Follow(now);
    slots_.at(unit);  // throws for a unit the rig does not have
    return PresentLocked(unit, now);
}

SimDriver::Slot* SimDriver::Find(DriverHandle handle) {
    if (handle == 0) return nullptr;
    for (Slot& s : slots_) {
        if (s.handle == handle) return &s;
    }
    return nullptr;
}

// Maps an index over present units only. For example, with units 0 and 2 present and unit 1
// absent, index 1 gives unit 2; an index past the present units gives -1.
int SimDriver::UnitAt(int32_t index, Clock::TimePoint now) const {
    if (index < 0) return -1;
    for (size_t u = 0; u < slots_.size(); ++u) {
        if (PresentLocked(u, now) && index-- == 0) return static_cast<int>(u);
    }
    return -1;
}

uint32_t SimDriver::Due(const Slot& s, Clock::TimePoint now) {
    // Bytes are queued in the order of their arrival times.
    auto firstLater = std::partition_point(s.rx.begin(), s.rx.end(),
                                           [now](const auto& b) { return b.first <= now; });
    return static_cast<uint32_t>(firstLater - s.rx.begin());
}

int32_t SimDriver::ListCount(uint32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::TimePoint now = ActiveClock().Now();
    Follow(now);
    uint32_t n = 0;
    for (size_t u = 0; u < slots_.size(); ++u)
        n += PresentLocked(u, now) ? 1 : 0;
    *count = n;
    return kDriverOk;
}

int32_t SimDriver::ListDescription(int32_t index, char* buffer64) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::TimePoint now = ActiveClock().Now();
    Follow(now);
    int unit = UnitAt(index, now);
    if (unit < 0) return kDriverDeviceNotFound;
    std::string name = rig_.GetUnit(unit).Identity().name;
    std::memset(buffer64, 0, kDescriptionSize);
    std::memcpy(buffer64, name.data(), std::min<size_t>(name.size(), kDescriptionSize));
    return kDriverOk;
}

int32_t SimDriver::Open(int32_t index, DriverHandle* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::TimePoint now = ActiveClock().Now();
    Follow(now);
    int unit = UnitAt(index, now);
    if (unit < 0) return kDriverDeviceNotFound;
    Slot& s = slots_[unit];
    // A unit is opened once at a time; a handle that outlived a pull no longer counts.
    if (s.handle != 0 && !s.severed) return kDriverDeviceNotOpened;
    s.handle = nextHandle_++;
    s.severed = false;
    s.rx.clear();
    rig_.Port(unit).ResetReceiver();
    *handle = s.handle;
    return kDriverOk;
}

int32_t SimDriver::Close(DriverHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* s = Find(handle);
    if (!s) return kDriverInvalidHandle;
    s->handle = 0;
    s->severed = false;
    s->rx.clear();
    changed_.notify_all();
    return kDriverOk;
}

int32_t SimDriver::Write(DriverHandle handle, const uint8_t* data, uint32_t count,
                         uint32_t* written) {
    *written = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    Clock::TimePoint now = ActiveClock().Now();
    Follow(now);
    Slot* s = Find(handle);
    if (!s) return kDriverInvalidHandle;
    if (s->severed) return kDriverIoError;
    auto unit = static_cast<size_t>(s - slots_.data());
    for (const qelsim::TimedByte& b : rig_.Port(unit).Write(data, count)) {
        // Each answer byte arrives at now plus its delay, but never before the last queued byte.
        // This keeps rx in time order, which Due relies on.
        Clock::TimePoint at = now + b.at;
        if (!s->rx.empty()) at = std::max(at, s->rx.back().first);
        s->rx.emplace_back(at, b.value);
    }
    *written = count;
    return kDriverOk;
}

int32_t SimDriver::QueueLength(DriverHandle handle, uint32_t* count) {
    *count = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::TimePoint now = ActiveClock().Now();
    Follow(now);
    Slot* s = Find(handle);
    if (!s) return kDriverInvalidHandle;
    if (s->severed) return kDriverIoError;
    *count = Due(*s, now);
    return kDriverOk;
}

int32_t SimDriver::SetTimeouts(DriverHandle handle, uint32_t readMs, uint32_t) {
    std::lock_guard<std::mutex> lock(mutex_);
    Follow(ActiveClock().Now());
    Slot* s = Find(handle);
    if (!s) return kDriverInvalidHandle;
    if (s->severed) return kDriverIoError;
    s->readTimeout = std::chrono::milliseconds(readMs);
    return kDriverOk;
}

// The deadline is taken from readTimeout on the first pass only. The slot is looked up again after
// every wait because the lock was released meanwhile. Any due bytes end the call, up to count of
// them.
int32_t SimDriver::Read(DriverHandle handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
    *got = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    Clock& clock = ActiveClock();
    Clock::TimePoint deadline{};
    for (bool first = true;; first = false) {
        const Clock::TimePoint now = clock.Now();
        Follow(now);
        Slot* s = Find(handle);
        if (!s) return kDriverInvalidHandle;
        if (s->severed) return kDriverIoError;
        if (first) deadline = now + s->readTimeout;
        uint32_t n = std::min(count, Due(*s, now));
        if (n > 0 || now >= deadline) {
            for (uint32_t i = 0; i < n; ++i) {
                buffer[i] = s->rx.front().second;
                s->rx.pop_front();
            }
            *got = n;
            return kDriverOk;
        }
        // Wakes for the first byte on its way, the deadline, the unit's scheduled
        // departure, or (notified) a pull on demand.
        Clock::TimePoint wake = s->rx.empty() ? deadline : std::min(deadline, s->rx.front().first);
        const auto unit = static_cast<size_t>(s - slots_.data());
        // Duration::max() means that no plug change is scheduled.
        const Clock::Duration change = rig_.Plug(unit).NextChange(now - start_);
        if (change != Clock::Duration::max()) wake = std::min(wake, start_ + change);
        clock.WaitUntil(lock, changed_, wake);
    }
}

int32_t SimDriver::Purge(DriverHandle handle, uint32_t mask) {
    std::lock_guard<std::mutex> lock(mutex_);
    Follow(ActiveClock().Now());
    Slot* s = Find(handle);
    if (!s) return kDriverInvalidHandle;
    if (s->severed) return kDriverIoError;
    // Bit 1 drops the queued replies; bit 2 resets the receiver of the rig port.
    if (mask & 1) s->rx.clear();
    if (mask & 2) rig_.Port(static_cast<size_t>(s - slots_.data())).ResetReceiver();
    return kDriverOk;
}

// The simulated rig has nothing to reload, so the call always succeeds.
int32_t SimDriver::Reload(uint16_t, uint16_t) {
    return kDriverOk;
}

}  // namespace qelio

#endif
