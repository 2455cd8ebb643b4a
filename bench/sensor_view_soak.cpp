// The sensor window left refreshing for a long time, against the moving head of the
// in-process simulated unit's default rig, through the library's real code:
//
//   qel-soak-sensor-view [--ticks N]
//
// The window is opened by name on the head's root found by a discovery, its auto refresh
// switched on, and its refresh tick fired N times (default 3600: an hour of one-second
// ticks), the window's events run after each as its event loop would, and the head's
// readings moved on by a second before each. Every 300 ticks another sensor is picked
// from the list, as a person would; the first again for the last 300 ticks. It prints
// the ticks, the picks, the requests that went to the unit meanwhile, resident memory
// after the first 100 ticks (caches warm) and at the end, and the mean time of a tick over
// the first and the last 300. It exits non-zero when memory grew by more than 4 MB, when
// the last ticks took more than twice as long as the first, or when the window closed or
// told something meanwhile.
//
// The simulator's headers come first: a member of theirs is named like one of Qt's keywords.
#include "device_model.h"
#include "virtual_device.h"
#include "virtual_sensor.h"

#include "core/Client.h"
#include "rdm/RDM_Device.h"
#include "rdm/RDM_SubDev.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/RealTimeWaits.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"
#include "tools/ToolViews.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kWarmTicks = 100;
constexpr int kPickEvery = 300;
constexpr int kWindow = 300;  // ticks compared at the start and at the end
constexpr long kGrowthLimitKb = 4 * 1024;
constexpr double kSlowdownLimit = 2.0;
const QByteArray kHeadUid("\x7F\xF1\x00\x00\x05\x75", 6);

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

int ReadTicks(const QStringList& args) {
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--ticks") return std::max(1, args[i + 1].toInt());
    }
    return 3600;
}

void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// Opens the list and clicks the entry at `index`, as a person does.
bool Pick(QComboBox* list, int index) {
    list->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(list->window(), 2000)) return false;
    list->setFocus();
    list->showPopup();
    QAbstractItemView* entries = list->view();
    const QRect place = entries->visualRect(entries->model()->index(index, 0));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, place.center());
    if (list->view()->isVisible()) list->hidePopup();
    return list->currentIndex() == index;
}

double MeanMs(const std::vector<qint64>& ns, size_t from, size_t to) {
    if (to <= from) return 0;
    return static_cast<double>(std::accumulate(ns.begin() + from, ns.begin() + to, qint64{0})) /
           static_cast<double>(to - from) / 1e6;
}

class Soak {
  public:
    explicit Soak(int ticks) : ticks_(ticks) {
        // The window's waits for a slow fixture pass as they would, events running.
        ui_.onWait = qel::test::RunEventsFor;
    }

    int Run() {
        qel::RegisterToolViews();
        qel::Client::USB_OpenPort(1);
        qel::RDM_SubDev* head = FindHead();
        if (!head) return Fail("the moving head was not found by a discovery");
        const int32_t code = qel::test::OpenModal(
            "Device_Sensor", head, [this](QWidget& view) { Tick(view); },
            static_cast<int>(std::min<long long>(INT_MAX, ticks_ * 1000LL + 60000)));
        device_.reset();
        qel::Client::USB_Disconnect();
        if (code != 0 && failure_.empty())
            failure_ = "the window closed with error " + std::to_string(code);
        return Report();
    }

  private:
    int Fail(const std::string& why) {
        std::printf("FAILED: %s\n", why.c_str());
        return 1;
    }

    qel::RDM_SubDev* FindHead() {
        const int32_t state = qel::test::DiscoverLine();
        for (int i = 1; i <= (state & 0xFF); ++i) {
            if (qel::Client::QEL_GetDeviceUID(i) != kHeadUid) continue;
            device_ = std::make_unique<qel::RDM_Device>();
            device_->Initialise(i);
            // The head tells of its undescribed manufacturer parameter while it is built;
            // that is not the window's doing.
            ui_.messages.clear();
            return device_->SubDev(0);
        }
        return nullptr;
    }

    void Tick(QWidget& view) {
        auto* timer = view.findChild<QTimer*>(QStringLiteral("TimerUpdate"));
        auto* list = view.findChild<QComboBox*>(QStringLiteral("ComboSensor"));
        auto* update = view.findChild<QPushButton*>(QStringLiteral("ButtonUpdate1"));
        if (!timer || !list || !update || list->count() == 0) {
            failure_ = "the window has no refresh, no sensor list or no sensors";
            view.close();
            return;
        }
        Click(update);
        if (!timer->isActive()) {
            failure_ = "Update did not start the auto refresh";
            view.close();
            return;
        }
        // The window's own timer goes on ticking while events run: those ticks are counted.
        QObject::connect(timer, &QTimer::timeout, timer, [this] { ++refreshes_; });
        unit_.commands = 0;

        QPointer<QWidget> alive(&view);
        QElapsedTimer clock;
        tickNs_.reserve(static_cast<size_t>(ticks_));
        for (int tick = 1; tick <= ticks_; ++tick) {
            // The last ticks show the sensor the first ones did, so that like is timed
            // against like.
            const bool last = ticks_ > kWindow && tick > ticks_ - kWindow;
            const int wanted = last ? 0 : ((tick - 1) / kPickEvery) % list->count();
            if (wanted != list->currentIndex()) {
                if (!Pick(list, wanted)) {
                    failure_ = "picking sensor " + std::to_string(wanted + 1) + " failed at tick " +
                               std::to_string(tick);
                    break;
                }
                picks_ << list->currentText();
            }
            PassSecond(tick);
            clock.start();
            QMetaObject::invokeMethod(timer, "timeout");
            QCoreApplication::processEvents();
            tickNs_.push_back(clock.nsecsElapsed());
            if (!alive || !view.isVisible()) {
                failure_ = "the window closed at tick " + std::to_string(tick);
                return;
            }
            if (tick == std::min(kWarmTicks, ticks_)) startKb_ = ResidentKb();
            Forget();
        }
        endKb_ = ResidentKb();
        ownTicks_ = refreshes_ - static_cast<int>(tickNs_.size());
        Click(view.findChild<QPushButton*>(QStringLiteral("ButtonExit")));
    }

    // The ticks come far faster than the seconds they stand for: the head's readings are
    // moved on to where they would be `tick` seconds in, so that the window follows
    // readings that change as over a real hour.
    void PassSecond(int tick) {
        std::vector<qelsim::VirtualSensor>& sensors = unit_.Fixture(0)->Model(0).sensors;
        if (phases_.empty()) {
            for (const auto& s : sensors)
                phases_.push_back(s.phase);
        }
        for (size_t i = 0; i < sensors.size(); ++i)
            sensors[i].phase = phases_[i] + 2 * std::numbers::pi * tick / sensors[i].periodSeconds;
    }

    // The recorder of boxes keeps what it saw; emptied every tick so that only the
    // window's own memory is counted.
    void Forget() {
        for (const auto& m : ui_.messages) {
            if (told_++ == 0) firstTold_ = m.title + QStringLiteral(": ") + m.text;
        }
        ui_.messages.clear();
        ui_.waits.clear();
        ui_.pointerChanges.clear();
        ui_.inputPrompts.clear();
    }

    int Report() {
        const size_t done = tickNs_.size();
        const size_t window = std::min<size_t>(kWindow, done);
        const double firstMs = MeanMs(tickNs_, 0, window);
        const double lastMs = MeanMs(tickNs_, done - window, done);
        std::printf("ticks done          %zu of %d (and %d by the window's own timer)\n", done,
                    ticks_, ownTicks_);
        QStringList shown = picks_;
        shown.removeDuplicates();
        std::printf("sensors picked      %lld times, in turn: %s\n",
                    static_cast<long long>(picks_.size()),
                    shown.isEmpty() ? "none" : qPrintable(shown.join(QStringLiteral(", "))));
        std::printf("requests to unit    %d (%.2f a tick)\n", unit_.commands,
                    done ? static_cast<double>(unit_.commands) / static_cast<double>(done) : 0.0);
        std::printf("messages shown      %d%s%s\n", told_, told_ ? ", first: " : "",
                    qPrintable(firstTold_));
        std::printf("resident memory     %ld kB after %d ticks, %ld kB at the end (%+ld kB)\n",
                    startKb_, std::min(kWarmTicks, ticks_), endKb_, endKb_ - startKb_);
        std::printf("time per tick       %.3f ms over the first %zu, %.3f ms over the last %zu\n",
                    firstMs, window, lastMs, window);
        if (failure_.empty() && told_ != 0) failure_ = "the window told something meanwhile";
        if (failure_.empty() && endKb_ - startKb_ > kGrowthLimitKb)
            failure_ = "resident memory grew by " + std::to_string(endKb_ - startKb_) +
                       " kB after warm-up (limit " + std::to_string(kGrowthLimitKb) + " kB)";
        if (failure_.empty() && lastMs > kSlowdownLimit * firstMs) {
            char why[160];
            std::snprintf(why, sizeof why,
                          "slowdown: the last ticks took %.3f ms each, more than %g times the "
                          "first ticks' %.3f ms",
                          lastMs, kSlowdownLimit, firstMs);
            failure_ = why;
        }
        if (!failure_.empty()) return Fail(failure_);
        std::printf("clean\n");
        return 0;
    }

    const int ticks_;
    qel::test::ScriptedUi ui_;  // every box answered as if closed
    qel::test::SimUnitLibrary unit_{"default"};
    std::unique_ptr<qel::RDM_Device> device_;
    std::vector<double> phases_;
    std::vector<qint64> tickNs_;
    int refreshes_ = 0;
    QStringList picks_;
    int ownTicks_ = 0;
    long startKb_ = 0;
    long endKb_ = 0;
    int told_ = 0;
    QString firstTold_;
    std::string failure_;
};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Soak soak(ReadTicks(app.arguments()));
    return soak.Run();
}
