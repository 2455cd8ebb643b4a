// The clock seam: the real steady clock, replaceable by a test clock.
#include "clock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace qelio {
namespace {

// The real clock, used whenever no test clock is installed. It overrides WaitUntil so that a
// notification on `cv` can end the wait early; the base version cannot do that.
class SteadyClock final : public Clock {
  public:
    TimePoint Now() override {
        return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
    }
    void SleepFor(Duration d) override {
        // A zero or negative wait still gives other threads a turn instead of returning at once.
        if (d <= Duration::zero()) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(d);
        }
    }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   TimePoint t) override {
        cv.wait_until(lock, t);
    }
};

SteadyClock& Steady() {
    static SteadyClock clock;
    return clock;
}

std::mutex& InstallMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<Clock>& Installed() {
    static std::unique_ptr<Clock> installed;
    return installed;
}

// Holds the installed test clock, or null for the steady clock. ActiveClock reads it without
// taking the install mutex.
std::atomic<Clock*> g_active{nullptr};

}  // namespace

// The default used by test clocks. It lets the whole time up to `t` pass through SleepFor with the
// lock released and ignores `cv`, so a notification does not shorten the wait.
void Clock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&, TimePoint t) {
    const TimePoint now = Now();
    if (t <= now) return;
    lock.unlock();
    SleepFor(t - now);
    lock.lock();
}

Clock& ActiveClock() {
    Clock* c = g_active.load(std::memory_order_acquire);
    return c ? *c : Steady();
}

void InstallClock(std::unique_ptr<Clock> clock) {
    std::lock_guard<std::mutex> lock(InstallMutex());
    g_active.store(clock.get(), std::memory_order_release);
    Installed() = std::move(clock);  // the previous test clock goes away here
}

}  // namespace qelio
