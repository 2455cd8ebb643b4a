// A long run of the plugin in a host against the in-process simulated unit, with the
// unit pulled out every 30 s and put back a few seconds later:
//
//   qel-soak-plugin [--minutes N] [--seconds N] [--input-share F]
//
// The host calls SetChannel as fast as it goes on random slots, returning to its event
// loop after each burst; for the last share F of the run (default 0.25) it works in input
// mode instead. It prints levels sent, frames that reached the unit, every recovery and
// its time, and resident memory at start and end. It exits non-zero on a hang of more
// than 5 s, a recovery that does not come, a level lost after a recovery, or memory
// growth; a crash ends it with its signal.
#include "HostHelper.h"
#include "HostedPlugin.h"
#include "core/AUF_Registry.h"
#include "core/HostSettings.h"
#include "core/UDC_Control.h"
#include "core/UDC_Interface.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kUnplugEvery = seconds(30);
constexpr auto kAwayFor = seconds(3);
constexpr auto kHang = seconds(5);
constexpr auto kRecoveryLimit = seconds(5);
constexpr long kGrowthLimitKb = 8 * 1024;
const QString kHost = QStringLiteral("SoakHost");
const QString kFile = QStringLiteral("Norvane-QEL.out.so");

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double Ms(Clock::duration d) {
    return duration<double, std::milli>(d).count();
}

struct Options {
    double seconds = 600;
    double inputShare = 0.25;
};

Options ReadOptions(const QStringList& args) {
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const double value = args[i + 1].toDouble();
        if (args[i] == "--minutes") {
            o.seconds = value * 60;
        } else if (args[i] == "--seconds") {
            o.seconds = value;
        } else if (args[i] == "--input-share") {
            o.inputShare = std::clamp(value, 0.0, 1.0);
        }
    }
    return o;
}

class Soak {
  public:
    explicit Soak(const Options& options) : options_(options), host_(&plugin_) {}

    int Run() {
        qel::AUF_Registry::SaveValue("PortUsed", QString("DMX-QEL"));
        qel::HostSettings::SaveSetting(kHost, "Plugins\\" + kFile, "DMXInActive", "False");
        host_.Init(kHost, kFile, &helper_);
        if (!host_.Enable().value_or(false)) return Fail("the plugin did not start");
        std::thread watchdog([this] { Watch(); });

        const auto start = Clock::now();
        const auto end = start + duration_cast<Clock::duration>(duration<double>(options_.seconds));
        const auto inputFrom = end - duration_cast<Clock::duration>(
                                         duration<double>(options_.seconds * options_.inputShare));
        auto nextUnplug = start + kUnplugEvery;
        // Memory is counted once the plugin has run a while: start-up allocations and the
        // first loss are not growth.
        long startKb = 0;
        bool input = false;
        while (failure_.empty() && Clock::now() < end) {
            beat_ = Clock::now().time_since_epoch().count();
            if (!input && Clock::now() >= inputFrom) {
                input = true;
                SwitchToInput();
            }
            if (Clock::now() >= nextUnplug) {
                LoseAndRecover(input);
                nextUnplug += kUnplugEvery;
                if (startKb == 0) startKb = ResidentKb();
            }
            if (!input) Burst();
            QCoreApplication::processEvents();
            if (input) std::this_thread::sleep_for(milliseconds(1));
            if (ui_.messages.size() > 100) ui_.messages.clear();
        }
        done_ = true;
        watchdog.join();
        host_.Disable();
        host_.Term();

        const long endKb = ResidentKb();
        const double total = duration<double>(Clock::now() - start).count();
        std::printf("run                 %.0f s (input mode for the last %.0f s)\n", total,
                    options_.seconds * options_.inputShare);
        std::printf("levels sent         %llu (%.0f/s)\n",
                    static_cast<unsigned long long>(levelsSent_), levelsSent_ / total);
        std::printf("commands to unit    %d (frames and slots that reached it)\n", unit_.commands);
        std::printf("input levels        %llu delivered to the host\n",
                    static_cast<unsigned long long>(helper_.deliveries()));
        Clock::duration longest{};
        Clock::duration sum{};
        for (auto r : recoveries_) {
            longest = std::max(longest, r);
            sum += r;
        }
        std::printf("recoveries          %zu, longest %.0f ms, mean %.0f ms\n", recoveries_.size(),
                    Ms(longest), recoveries_.empty() ? 0.0 : Ms(sum) / recoveries_.size());
        std::printf("messages shown      %d\n", messages_);
        std::printf("resident memory     %ld kB at start, %ld kB at end\n", startKb, endKb);
        if (failure_.empty() && startKb != 0 && endKb - startKb > kGrowthLimitKb) {
            failure_ = "memory grew by " + std::to_string(endKb - startKb) + " kB";
        }
        if (!failure_.empty()) {
            std::printf("FAILED: %s\n", failure_.c_str());
            return 1;
        }
        std::printf("clean\n");
        return 0;
    }

  private:
    int Fail(const std::string& why) {
        std::printf("FAILED: %s\n", why.c_str());
        return 1;
    }

    void Burst() {
        for (int i = 0; i < 64; ++i) {
            const int slot = std::uniform_int_distribution<int>(1, 512)(random_);
            const int level = std::uniform_int_distribution<int>(0, 255)(random_);
            if (!host_.setChannelQuiet(slot, level)) {
                failure_ = "SetChannel refused a level";
                return;
            }
            universe_[slot - 1] = static_cast<char>(level);
            ++levelsSent_;
        }
    }

    void SwitchToInput() {
        host_.Disable();
        plugin_.Control()->SetMode(1);
        if (!host_.Enable().value_or(false)) failure_ = "input mode did not start";
        std::printf("input mode from here\n");
    }

    // Runs the event loop (and the host's bursts in output mode) until `done` or the
    // limit; false at the limit.
    template <typename Done>
    bool RunUntil(Done done, Clock::duration limit, bool input) {
        const auto until = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > until) return false;
            beat_ = Clock::now().time_since_epoch().count();
            if (!input) Burst();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(milliseconds(1));
        }
        return true;
    }

    void LoseAndRecover(bool input) {
        const size_t before = ui_.messages.size();
        unit_.Unplug();
        // Away for a few seconds while the host goes on.
        RunUntil([] { return false; }, kAwayFor, input);
        if (plugin_.property("UnitOnline").toBool()) {
            failure_ = "the loss went unnoticed";
            return;
        }
        const int told = static_cast<int>(ui_.messages.size() - before);
        messages_ += told;
        const uint64_t delivered = helper_.deliveries();
        unit_.Replug();
        const auto back = Clock::now();
        const bool recovered = RunUntil(
            [&] {
                return plugin_.property("UnitOnline").toBool() &&
                       (!input || helper_.deliveries() > delivered);
            },
            kRecoveryLimit, input);
        if (!recovered) {
            failure_ = "no recovery within 5 s";
            return;
        }
        recoveries_.push_back(Clock::now() - back);
        if (!input) {
            // Every level the host set, during the loss too, is on the unit.
            QCoreApplication::processEvents();
            const std::string out = unit_.OutputLevels();
            if (out != universe_.substr(0, out.size()) || out.size() < 24) {
                failure_ = "a level was lost after a recovery";
                return;
            }
        }
        std::printf("recovery %zu (%s): %.0f ms after the unit was back; told in %d box(es):",
                    recoveries_.size(), input ? "input" : "output", Ms(recoveries_.back()), told);
        for (size_t i = before; i < ui_.messages.size(); ++i)
            std::printf(" \"%s\"", qPrintable(ui_.messages[i].title));
        std::printf("\n");
        std::fflush(stdout);
    }

    void Watch() {
        while (!done_) {
            std::this_thread::sleep_for(milliseconds(250));
            const auto last = Clock::time_point(Clock::duration(beat_.load()));
            if (Clock::now() - last > kHang) {
                std::printf("FAILED: the host's thread hung for more than 5 s\n");
                std::fflush(stdout);
                std::_Exit(2);
            }
        }
    }

    Options options_;
    qel::test::ScriptedUi ui_;  // every box answered as if closed (Cancel, OK)
    qel::test::SimUnitLibrary unit_;
    HostHelper helper_;
    qel::UDC_Interface plugin_;
    HostedPlugin host_;
    std::mt19937 random_{20261212};
    std::string universe_ = std::string(512, '\0');
    uint64_t levelsSent_ = 0;
    std::vector<Clock::duration> recoveries_;
    int messages_ = 0;
    std::string failure_;
    std::atomic<Clock::rep> beat_{Clock::now().time_since_epoch().count()};
    std::atomic<bool> done_{false};
};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Soak soak(ReadOptions(app.arguments()));
    return soak.Run();
}
