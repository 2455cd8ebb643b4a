// The discovery window's figures, on the crowd rig (50 responders) of the
// in-process simulated unit, through the library's real code:
//   BM_DiscoveryWindowCrowd   time from opening the window to the last row being final
//                             (the models built; the crowd's fixtures have no model
//                             description, so their description column stays empty),
//                             counters: requests sent to the unit, and the longest time
//                             the window went without processing events meanwhile.
#include "core/Client.h"
#include "forms/HCF_Form.h"
#include "rdm/Device_Select.h"
#include "rdm/RdmViews.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

void BM_DiscoveryWindowCrowd(benchmark::State& state) {
    qel::RegisterRdmViews();
    double requests = 0;
    double longestGapMs = 0;
    int rows = 0;
    for (auto _ : state) {
        qel::test::ScriptedUi ui;
        ui.onWait = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
        qel::test::SimUnitLibrary unit("crowd");
        qel::Client::USB_OpenPort(1);
        unit.commands = 0;

        // A timer that fires whenever the window processes events: the gaps between its
        // ticks are the times the window stood still.
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 gap = 0;
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        clock.start();
        beat.start();
        qel::test::OpenModal(
            "Device_Select", nullptr,
            [&](QWidget& view) {
                auto* reset = view.findChild<QPushButton*>("ButtonReset");
                auto* list = view.findChild<QTreeWidget*>("ListDevices");
                while (!(reset->isEnabled() && list->topLevelItemCount() > 0))
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
                rows = list->topLevelItemCount();
                view.close();
            },
            120000);
        beat.stop();
        requests = unit.commands;
        longestGapMs = static_cast<double>(gap) / 1e6;
        qel::Client::USB_Disconnect();
    }
    state.counters["requests"] = requests;
    state.counters["rows"] = rows;
    state.counters["longest_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_DiscoveryWindowCrowd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
