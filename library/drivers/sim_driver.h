// The "sim" backend: the simulated units of a rig, in the same process. Reply bytes
// become readable when the library's clock reaches their time, so slow and disturbed
// replies are tested through the clock seam without sleeping. A unit can be pulled from
// USB and put back on demand, or by itself on the rig's unplug schedule.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "clock.h"
#include "driver.h"

#ifdef QELIO_WITH_SIM
#include "rig.h"
#endif

namespace qelio {

// A driver for the rig QELIO32_SIM_RIG names (a rig name or a rig file; "default" when
// unset). A rig that cannot be loaded is reported on standard error and gives no units.
std::unique_ptr<Driver> MakeSimDriver();

#ifdef QELIO_WITH_SIM

class SimDriver final : public Driver {
  public:
    // The rig's time follows the library's clock from here on.
    explicit SimDriver(qelsim::Rig rig);

    qelsim::Rig& Rig() { return rig_; }
    // A unit pulled from / put back into USB. Pulled, it leaves the device list, loses its
    // power (it comes back sending nothing), and a handle open on it fails with
    // input/output errors until closed, even once the unit is back; opening the unit
    // again gives a new handle. A read waiting on the unit ends at once. Safe from any
    // thread, also while a call into the library waits for a reply.
    //
    // The rig's unplug schedule (unit ... unplug=EVERY:FOR) runs beside these, counted
    // from the driver's creation on the library's clock: the unit is in while neither
    // pulls it.
    void Unplug(size_t unit);
    void Replug(size_t unit);
    // Unplugs a unit that is in, replugs one that was unplugged; returns whether the
    // unit is now unplugged.
    bool ToggleUnplugged(size_t unit);
    // Whether the unit is on USB now (on demand and by the schedule).
    bool Present(size_t unit);

    int32_t ListCount(uint32_t* count) override;
    int32_t ListDescription(int32_t index, char* buffer64) override;
    int32_t Open(int32_t index, DriverHandle* handle) override;
    int32_t Close(DriverHandle handle) override;
    int32_t Write(DriverHandle handle, const uint8_t* data, uint32_t count,
                  uint32_t* written) override;
    int32_t QueueLength(DriverHandle handle, uint32_t* count) override;
    int32_t SetTimeouts(DriverHandle handle, uint32_t readMs, uint32_t writeMs) override;
    int32_t Read(DriverHandle handle, uint8_t* buffer, uint32_t count, uint32_t* got) override;
    int32_t Purge(DriverHandle handle, uint32_t mask) override;
    int32_t Reload(uint16_t vendor, uint16_t product) override;

  private:
    struct Slot {
        bool pulled = false;      // by Unplug
        int64_t absences = 0;     // scheduled absences taken into account
        DriverHandle handle = 0;  // 0: not open
        bool severed = false;     // pulled while `handle` was open: that handle is dead
        std::deque<std::pair<Clock::TimePoint, uint8_t>> rx;
        Clock::Duration readTimeout{};
    };
    // Catches up with the schedule: a unit whose absence has begun since the last look
    // is pulled (caller holds mutex_).
    void Follow(Clock::TimePoint now);
    bool PresentLocked(size_t unit, Clock::TimePoint now) const;
    // The unit goes: its handle dies, its bytes are lost, it loses its power.
    void Pull(size_t unit);
    // The slot open under `handle`, or nullptr.
    Slot* Find(DriverHandle handle);
    // The unit behind list position `index`, or -1.
    int UnitAt(int32_t index, Clock::TimePoint now) const;
    static uint32_t Due(const Slot& s, Clock::TimePoint now);

    std::mutex mutex_;
    std::condition_variable changed_;  // a unit went or came back
    qelsim::Rig rig_;
    Clock::TimePoint start_;
    std::vector<Slot> slots_;
    DriverHandle nextHandle_ = 0x5100;
};

// The active driver when it is the "sim" backend, else nullptr; lets a host program or
// a test pull the simulated unit while the library runs.
SimDriver* ActiveSimDriver();

#endif

}  // namespace qelio
