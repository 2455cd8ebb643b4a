// The RDM model's figures, against the in-process simulated unit of the
// "crowd" rig (50 minimal fixtures):
//   BM_BuildCrowdModels   builds the model of every device found: requests sent per
//                         device, and CPU per request of the calling thread outside the
//                         command exchange (the model and the client) and inside it (the
//                         library and the simulated unit's work on this thread).
#include "core/Client.h"
#include "rdm/RDM_Device.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ScriptedUi.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double ThreadCpuSeconds() {
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Counts the commands and the calling thread's CPU spent inside them.
class TimedSim : public qel::test::SimUnitLibrary {
  public:
    explicit TimedSim(const std::string& rig) : SimUnitLibrary(rig) {}
    int32_t Command(uint8_t* buffer, int32_t* length) override {
        const double before = ThreadCpuSeconds();
        const int32_t status = SimUnitLibrary::Command(buffer, length);
        inside += ThreadCpuSeconds() - before;
        return status;
    }
    double inside = 0;
};

void BM_BuildCrowdModels(benchmark::State& state) {
    qel::test::ScriptedUi ui;
    ui.onWait = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    TimedSim sim("crowd");
    qel::Client::USB_OpenPort(1);
    qel::Client::QEL_StartDiscovery();
    int32_t state_ = 0;
    while (((state_ = qel::Client::QEL_DiscoveryState()) >> 8) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int devices = state_ & 0xFF;
    if (devices != 50) {
        state.SkipWithError("discovery did not find the 50 devices");
        return;
    }
    double total = 0, process = 0;
    sim.inside = 0;
    sim.commands = 0;
    for (auto _ : state) {
        const double before = ThreadCpuSeconds();
        const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (int i = 1; i <= devices; ++i) {
            qel::RDM_Device device;
            device.Initialise(i);
            benchmark::DoNotOptimize(device.SubDev(0));
        }
        total += ThreadCpuSeconds() - before;
        process += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    }
    const double requests = sim.commands;
    const double builds = static_cast<double>(state.iterations()) * devices;
    state.counters["requests/device"] = requests / builds;
    state.counters["model_cpu_us/request"] = 1e6 * (total - sim.inside) / requests;
    state.counters["exchange_cpu_us/request"] = 1e6 * sim.inside / requests;
    // Every thread, the simulated unit's included: an upper bound.
    state.counters["process_cpu_us/request"] = 1e6 * process / requests;
    state.counters["messages"] = static_cast<double>(ui.messages.size());
    qel::Client::USB_Disconnect();
}
BENCHMARK(BM_BuildCrowdModels)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
