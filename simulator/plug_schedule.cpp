/*
 * Decides from an unplug schedule where a unit stands at a time since its start: AbsencesBegun
 * counts the whole periods gone by, and PresentAt and NextChange compare that time with the end of
 * the latest absence.
 */
#include "plug_schedule.h"

namespace qelsim {

int64_t PlugSchedule::AbsencesBegun(Duration since) const {
    if (!Active() || since < every) return 0;
    return since / every;
}

bool PlugSchedule::PresentAt(Duration since) const {
    const int64_t n = AbsencesBegun(since);
    return n == 0 || since >= n * every + away;
}

Duration PlugSchedule::NextChange(Duration since) const {
    if (!Active()) return Duration::max();
    const int64_t n = AbsencesBegun(since);
    // With every=30s and away=3s: at 61s n=2 and the unit is away until 63s, which is returned; at
    // 65s it is back, so the next change is its next departure at 90s.
    if (n > 0 && since < n * every + away) return n * every + away;
    return (n + 1) * every;
}

bool ParsePlugSchedule(const std::string& text, PlugSchedule* s, std::string* error) {
    const size_t colon = text.find(':');
    PlugSchedule p;
    if (colon == std::string::npos || !ParseDuration(text.substr(0, colon), &p.every) ||
        !ParseDuration(text.substr(colon + 1), &p.away)) {
        *error = "unplug wants EVERY:FOR, two durations such as 30s:3s";
        return false;
    }
    if (p.away <= Duration::zero() || p.away >= p.every) {
        *error = "unplug wants a time away (FOR) above zero and shorter than EVERY";
        return false;
    }
    *s = p;
    return true;
}

}  // namespace qelsim
