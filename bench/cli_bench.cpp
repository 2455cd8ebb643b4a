// The command-line tool's figures, against the simulated unit:
//   BM_SendFrame512ThroughLibrary  `qel out --frame` with 512 levels as the tool makes the
//                                  call (the client through libqelio32.so, in process):
//                                  calls/s through the library;
//   BM_QelOutProcess               the whole `qel --simulate out --frame` with 512 levels,
//                                  a process per run (start-up, opening the unit, the
//                                  frame, release): runs/s;
//   BM_QelOutProcessOverPty        the same through the serial backend to qel-sim on a
//                                  pseudo-terminal: runs/s;
//   BM_DiscoverCrowd               `qel --rig crowd discover` (50 fixtures) as a process:
//                                  wall time per run and the requests it sent to the unit
//                                  (frames written, counted in the library's trace).
#include "ConsoleUi.h"

#include "core/Client.h"
#include "core/UiServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QByteArray Levels512Text() {
    QByteArray text;
    for (int i = 0; i < 512; ++i)
        text += QByteArray::number(i % 256) + ' ';
    return text;
}

void BM_SendFrame512ThroughLibrary(benchmark::State& state) {
    qel::cli::ConsoleUi ui(0);
    qel::ScopedUi scoped(ui);
    QByteArray frame(1, '\0');
    for (int i = 0; i < 512; ++i)
        frame.append(static_cast<char>(i % 256));
    try {
        qel::Client::USB_OpenPort(1);
        for (auto _ : state)
            qel::Client::QEL_SendFrame(frame);
        qel::Client::USB_Disconnect();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendFrame512ThroughLibrary)->UseRealTime();

void RunQelOut(benchmark::State& state, const QProcessEnvironment& env, const QStringList& args) {
    const QByteArray input = Levels512Text();
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QEL_PATH), args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
    }
    state.counters["runs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

QProcessEnvironment CleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QELIO32_DRIVER",
                             "QELIO32_PORTS", "QELIO32_SIM_RIG"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

void BM_QelOutProcess(benchmark::State& state) {
    RunQelOut(state, CleanEnvironment(), {"--simulate", "out", "--frame"});
}
BENCHMARK(BM_QelOutProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QelOutProcessOverPty(benchmark::State& state) {
    QProcess sim;
    sim.start(QStringLiteral(QEL_SIM_PATH), {"--rig", "loopback"});
    if (!sim.waitForReadyRead(10000)) {
        state.SkipWithError("qel-sim did not start");
        return;
    }
    QProcessEnvironment env = CleanEnvironment();
    env.insert("QELIO32_PORTS", QString::fromLocal8Bit(sim.readLine()).trimmed());
    RunQelOut(state, env, {"out", "--frame"});
    sim.terminate();
    sim.waitForFinished();
}
BENCHMARK(BM_QelOutProcessOverPty)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DiscoverCrowd(benchmark::State& state) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("trace");
    QProcessEnvironment env = CleanEnvironment();
    env.insert("QELIO32_TRACE", trace);
    double requests = 0;
    for (auto _ : state) {
        QFile::remove(trace);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QEL_PATH), {"--rig", "crowd", "discover"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0 ||
            p.readAllStandardOutput().count('\n') != 51) {
            state.SkipWithError("discover failed");
            return;
        }
        QFile f(trace);
        f.open(QIODevice::ReadOnly);
        requests = 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            requests += line.simplified().split(' ').value(1) == "W" ? 1 : 0;
    }
    state.counters["requests"] = requests;
    state.counters["fixtures"] = 50;
}
BENCHMARK(BM_DiscoverCrowd)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The in-process calls go to the simulated unit; the processes choose for themselves.
    setenv("QELIO32_DRIVER", "sim", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
