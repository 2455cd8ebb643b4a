// When a unit is pulled from USB and put back by itself: every EVERY it goes away for
// FOR, counted from the moment its host (the in-process driver, qel-sim) starts it.
#pragma once

#include <cstdint>
#include <string>

#include "sim_time.h"

namespace qelsim {

struct PlugSchedule {
    Duration every{};  // zero: the unit stays in
    Duration away{};

    bool Active() const { return every > Duration::zero(); }
    // Absences begun `since` the start; the first begins at `every`.
    int64_t AbsencesBegun(Duration since) const;
    bool PresentAt(Duration since) const;
    // The next moment after `since` at which the unit goes or comes back; a duration
    // beyond every wait when the schedule is not active.
    Duration NextChange(Duration since) const;
};

// "EVERY:FOR", e.g. "30s:3s"; FOR must be shorter than EVERY and neither zero. False and
// a message on a fault.
bool ParsePlugSchedule(const std::string& text, PlugSchedule* s, std::string* error);

}  // namespace qelsim
