// The plugin's figures, against the in-process simulated unit:
//   BM_SetChannelThroughModule    SetChannel calls/s from the host (a call by name) through
//                                 the plugin module and libqelio32.so to the unit;
//   BM_SetChannelShareOutside     the same path built into one program, timing the library
//                                 call: the share of each call spent outside the library;
//   BM_InputTick512               one 200 ms input poll delivering 512 levels to the host's
//                                 helper: CPU time per tick and its share of the 200 ms;
//   BM_StartUp                    from loading the plugin module to Enable returning with
//                                 output running (the unit remembered, no window);
//   BM_Show512At44Hz/batched:1|0  a host setting all 512 levels in one burst 44 times a
//                                 second against a unit taking 1 ms per exchange, with the
//                                 levels batched per burst (1) or one command per call (0):
//                                 levels/s reaching the unit, the longest time from the
//                                 desk's change to the unit holding it, and the share of
//                                 the host's thread spent in the plugin.
#include "HostHelper.h"
#include "HostSession.h"
#include "HostedPlugin.h"
#include "PluginCatalog.h"
#include "core/AUF_Registry.h"
#include "core/IO_Tasks.h"
#include "core/UDC_Control.h"
#include "core/UDC_Interface.h"
#include "simsupport/SimUnitLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

PluginEntry ModuleEntry() {
    const QFileInfo file(QStringLiteral(QEL_PLUGIN_MODULE));
    return {file.absoluteFilePath(), file.fileName(), {}};
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The unit is found again by name at Init, so Enable opens no window.
void RememberTheUnit() {
    qel::AUF_Registry::SaveValue("PortUsed", QString("DMX-QEL"));
}

void BM_SetChannelThroughModule(benchmark::State& state) {
    RememberTheUnit();
    HostSession session(ModuleEntry());
    if (!session.start()) {
        state.SkipWithError(qPrintable("the plugin did not start: " + session.error()));
        return;
    }
    int slot = 0;
    for (auto _ : state) {
        slot = slot % 24 + 1;
        if (!session.plugin()->setChannelQuiet(slot, slot)) state.SkipWithError("refused");
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    session.stop();
}
BENCHMARK(BM_SetChannelThroughModule)->UseRealTime();

// The simulated unit behind the plugin, with the time spent inside the library counted.
class TimedLibrary : public qel::test::SimUnitLibrary {
  public:
    int32_t Command(uint8_t* buffer, int32_t* length) override {
        const auto start = Clock::now();
        const int32_t status = SimUnitLibrary::Command(buffer, length);
        inside += Clock::now() - start;
        return status;
    }
    Clock::duration inside{};
};

void BM_SetChannelShareOutside(benchmark::State& state) {
    RememberTheUnit();
    TimedLibrary library;
    HostHelper helper;
    qel::UDC_Interface plugin;
    HostedPlugin host(&plugin);
    host.Init("BenchHost", "Norvane-QEL.out.so", &helper);
    if (!host.Enable().value_or(false)) {
        state.SkipWithError("the plugin did not start");
        return;
    }
    library.inside = {};
    const auto start = Clock::now();
    int slot = 0;
    for (auto _ : state) {
        slot = slot % 24 + 1;
        if (!host.setChannelQuiet(slot, slot)) state.SkipWithError("refused");
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    const double inside = std::chrono::duration<double>(library.inside).count();
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["outside_library_%"] = total > 0 ? 100.0 * (total - inside) / total : 0;
    host.Disable();
    host.Term();
}
BENCHMARK(BM_SetChannelShareOutside)->UseRealTime();

void BM_InputTick512(benchmark::State& state) {
    RememberTheUnit();
    qel::test::SimUnitLibrary unit;
    unit.UseScriptedInput();
    HostHelper helper;
    qel::IO_Tasks tasks;
    qel::UDC_Control control;
    control.Initialise(&helper, "BenchHost", "Plugins\\Norvane-QEL.out.so");
    control.Port().FindLast();
    control.Port().Seize();
    control.SetMode(1);
    control.Begin();
    tasks.Task_IP().stop();  // the benchmark ticks by itself
    std::string levels(512, '\0');
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 512; ++i)
            levels[i] = static_cast<char>((i + state.iterations()) & 0xFF);
        unit.Receive(0, levels);
        state.ResumeTiming();
        const double before = CpuSeconds();
        tasks.Tick();
        cpu += CpuSeconds() - before;
        tasks.Task_IP().stop();
    }
    if (helper.deliveries() != 512 * static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("not every level was delivered");
    }
    const double perTick = cpu / static_cast<double>(state.iterations());
    state.counters["cpu_us/tick"] = perTick * 1e6;
    state.counters["cpu_share_%"] = 100.0 * perTick / (qel::IO_Tasks::kIntervalMs / 1000.0);
    control.Finish();
    control.SetMode(0);
    control.Port().Release();
}
BENCHMARK(BM_InputTick512)->UseRealTime();

// A unit that answers every exchange 1 ms late, as a real one on USB does.
const char* const kSlowUnitRig = "unit \"DMX-QEL\"\ndisturb pause=0:1ms\n";

void BM_Show512At44Hz(benchmark::State& state) {
    using namespace std::chrono;
    RememberTheUnit();
    qel::test::SimUnitLibrary unit(kSlowUnitRig);
    HostHelper helper;
    qel::UDC_Interface plugin;
    HostedPlugin host(&plugin);
    host.Init("BenchHost", "Norvane-QEL.out.so", &helper);
    if (!host.Enable().value_or(false)) {
        state.SkipWithError("the plugin did not start");
        return;
    }
    plugin.Control()->SetBatched(state.range(0) != 0);
    const auto period = duration_cast<Clock::duration>(duration<double>(1.0 / 44));
    const auto length = seconds(4);
    uint64_t levels = 0;
    int frames = 0;
    int wrong = 0;
    Clock::duration inCalls{};
    Clock::duration inSends{};
    Clock::duration longest{};
    Clock::duration latencies{};
    Clock::duration elapsed{};
    std::string expected(512, '\0');
    const double cpuBefore = CpuSeconds();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto next = start;
        while (Clock::now() - start < length) {
            std::this_thread::sleep_until(next);  // the host's own work between frames
            // The desk decides the frame's levels now; a host that fell behind sends the
            // latest levels at once instead of the frames it missed.
            const auto desk = Clock::now();
            for (int slot = 1; slot <= 512; ++slot) {
                const int level = (slot + frames) & 0xFF;
                expected[slot - 1] = static_cast<char>(level);
                const auto call = Clock::now();
                if (!host.setChannelQuiet(slot, level)) state.SkipWithError("refused");
                inCalls += Clock::now() - call;
            }
            const auto loop = Clock::now();
            QCoreApplication::processEvents();  // the host back in its event loop
            const auto held = Clock::now();
            inSends += held - loop;
            longest = std::max(longest, held - desk);
            latencies += held - desk;
            if (unit.OutputLevels() != expected) ++wrong;
            levels += 512;
            ++frames;
            next = std::max(start + frames * period, Clock::now());
        }
        elapsed += Clock::now() - start;
    }
    const double seconds = duration<double>(elapsed).count();
    if (wrong > 0) state.SkipWithError("the unit did not hold a frame's levels after it");
    state.counters["levels/s"] = static_cast<double>(levels) / seconds;
    state.counters["frames/s"] = frames / seconds;
    state.counters["longest_ms"] = duration<double, std::milli>(longest).count();
    state.counters["mean_ms"] = duration<double, std::milli>(latencies).count() / frames;
    // The host's thread inside the plugin (waiting for the unit included): in its calls,
    // in the sends at the event loop's turn, both; and the process's CPU time.
    state.counters["calls_%"] = 100.0 * duration<double>(inCalls).count() / seconds;
    state.counters["sends_%"] = 100.0 * duration<double>(inSends).count() / seconds;
    state.counters["host_busy_%"] = 100.0 * duration<double>(inCalls + inSends).count() / seconds;
    state.counters["cpu_%"] = 100.0 * (CpuSeconds() - cpuBefore) / seconds;
    host.Disable();
    host.Term();
}
BENCHMARK(BM_Show512At44Hz)
    ->ArgName("batched")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state) {
    RememberTheUnit();
    for (auto _ : state) {
        HostSession session(ModuleEntry());
        if (!session.start()) state.SkipWithError("the plugin did not start");
        state.PauseTiming();
        session.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUp)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The simulated unit for the module's copy of the library; settings kept aside.
    QTemporaryDir settings;
    qputenv("QELIO32_DRIVER", "sim");
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
