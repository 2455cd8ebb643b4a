/*
 * One handler for SIGINT and SIGTERM only raises a shared flag that interrupted() reads; the
 * handlers replaced at construction are saved in file globals and put back at destruction.
 */
#include "Interrupt.h"

#include <csignal>

namespace qel::cli {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
struct sigaction g_oldInt;
struct sigaction g_oldTerm;

void OnSignal(int) {
    g_interrupted = 1;
}

}  // namespace

InterruptWatch::InterruptWatch() {
    // Cleared first, so a signal caught during an earlier watch does not end the new one at once.
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

bool InterruptWatch::interrupted() const {
    return g_interrupted != 0;
}

}  // namespace qel::cli
