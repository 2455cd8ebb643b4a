/*
 * RunEventsFor spins a local event loop until a single-shot timer quits it. DiscoverLine starts a
 * discovery and then sleeps in steps of 20 ms, processing no window events, polling the state
 * until its high byte is no longer 1 or limitMs have passed.
 */
#include "support/RealTimeWaits.h"

#include "core/Client.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace qel::test {

void RunEventsFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

int32_t DiscoverLine(int limitMs) {
    using namespace std::chrono_literals;
    Client::QEL_StartDiscovery();
    QElapsedTimer clock;
    clock.start();
    int32_t state = 0;
    do {
        std::this_thread::sleep_for(20ms);
        state = Client::QEL_DiscoveryState();
    } while ((state >> 8) == 1 && clock.elapsed() < limitMs);
    return state;
}

}  // namespace qel::test
