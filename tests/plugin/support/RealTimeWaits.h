// Waiting on the unit in real time, for tests that drive the library's real code: its
// replies take as long as they take, so waits pass on the clock with window events running,
// and a discovery is polled until the unit says it is over.
#pragma once

#include <chrono>
#include <cstdint>

namespace qel::test {

// Runs window events for `duration`, as the window's own event loop would while it waits;
// fits ScriptedUi::onWait.
void RunEventsFor(std::chrono::milliseconds duration);

// Starts a discovery on the open port and polls it until it is over or `limitMs` have
// passed. The last discovery state: (state >> 8) is 1 while still running, 0 when done;
// (state & 0xFF) is the number of devices found.
int32_t DiscoverLine(int limitMs = 20000);

}  // namespace qel::test
