#include "core/UDC_Control.h"

#include "core/AppInfo.h"
#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/HostSettings.h"
#include "core/IO_Tasks.h"
#include "core/Text.h"
#include "core/UiServices.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace qel {

using namespace ErrTrap;

namespace {

const QString kModeKey = QStringLiteral("DMXInActive");

// A window that has to be there: its absence is shown, then fails the caller.
IO_Tasks& InputTask() {
    const QString name = QStringLiteral("IO_Tasks");
    if (auto* task = qobject_cast<IO_Tasks*>(FindForm(name))) return *task;
    Ui().messageBox(QString(), QStringLiteral("Form ") + Quote(name) + QStringLiteral(" not found"),
                    MsgIcon::None, MsgButtons::Ok);
    throw RunTimeError(kErrObjectNotSet);
}

// Reads a stored Boolean text the way the setting has always been read: "True" or
// "False" in any case, or a number (0 is False).
bool ReadsTrue(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool number = false;
    const double value = t.toDouble(&number);
    if (!number) throw RunTimeError(kErrTypeMismatch);
    return value != 0.0;
}

bool IsLibraryFailure(int32_t number) {
    return number > kLibraryBase && number < ErrSYS_Local;
}

}  // namespace

QWidget* FindForm(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == name) return window;
    }
    return nullptr;
}

UDC_Control::UDC_Control(QObject* parent) : QObject(parent) {
    setObjectName("UDC_Control");
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    connect(&flush_, &QTimer::timeout, this, &UDC_Control::Flush);
    recover_.setInterval(kRecoverEveryMs);
    connect(&recover_, &QTimer::timeout, this, &UDC_Control::Recover);
}

UDC_Control::~UDC_Control() {
    // An input task left polling would poll a released port; it only needs telling.
    if (active_ && !paused_ && mode_ == 1) {
        if (auto* task = qobject_cast<IO_Tasks*>(FindForm(QStringLiteral("IO_Tasks")))) {
            task->Finish();
        }
    }
}

void UDC_Control::SetMode(int mode) {
    if (mode == mode_) return;
    HostSettings::SaveSetting(appName_, section_, kModeKey,
                              mode != 0 ? QStringLiteral("True") : QStringLiteral("False"));
    mode_ = mode;
}

void UDC_Control::Initialise(QObject* helper, const QString& appName, const QString& section) {
    helper_ = helper;
    appName_ = appName;
    section_ = section;
    mode_ = ReadsTrue(HostSettings::GetSetting(appName, section, kModeKey, QStringLiteral("False")))
                ? 1
                : 0;
}

QByteArray UDC_Control::Packet(int length) const {
    QByteArray packet(1, '\0');
    packet.append(reinterpret_cast<const char*>(levels_.data()), length);
    return packet;
}

int UDC_Control::Level(int slot) const {
    if (slot < 1 || slot > kSlots) throw RunTimeError(kErrSubscript);
    return levels_[slot - 1];
}

template <typename F>
void UDC_Control::Send(F&& send) {
    try {
        send();
    } catch (const PluginError& error) {
        // The failure is told once, by the caller; the levels that follow are kept
        // until the unit is back.
        if (IsLibraryFailure(error.number())) Lose();
        throw;
    }
}

void UDC_Control::Lose() {
    pending_ = false;
    flush_.stop();
    if (!port_.InUse()) {
        // No port of ours to look for: the traffic ends, and the next Begin starts it.
        active_ = false;
        return;
    }
    port_.Lose();
    if (active_) recover_.start();
    emit UnitChanged();
}

void UDC_Control::Recover() {
    if (!active_ || !port_.Lost()) {
        recover_.stop();
        return;
    }
    if (busy_ > 0) return;  // the look under this one is still at it
    // A host call that comes while a command of the reopen waits for the unit (the
    // library turns the event loop then) may end this controller: it is deleted only
    // once this look is over.
    ++busy_;
    struct Done {
        int& busy;
        ~Done() { --busy; }
    } done{busy_};
    if (!port_.Recover()) return;
    if (!active_) return;  // disabled or ended while the unit answered
    if (paused_) {
        // Paused: the main window is open and the person may be working with the unit
        // through it. Only the port is opened again, so that the window can say the
        // unit is back; the frame or the poll waits for the window to close, as it
        // would with the unit present all along.
        recover_.stop();
        emit UnitChanged();
        return;
    }
    // The person was told of the loss; a unit that goes again while it comes back is
    // the same loss, looked for again without a further word.
    try {
        Resume();
        recover_.stop();
    } catch (...) {
        port_.Lose();
    }
    emit UnitChanged();
}

void UDC_Control::InputLost() {
    if (active_ && !paused_ && mode_ == 1) Lose();
}

void UDC_Control::Resume() {
    if (mode_ == 0) {
        pending_ = false;
        flush_.stop();
        Client::QEL_SendFrame(Packet(frameLength_));
        std::copy(levels_.begin(), levels_.end(), sent_.begin());
    } else {
        IO_Tasks& task = InputTask();
        connect(&task, &IO_Tasks::InputLost, this, &UDC_Control::InputLost, Qt::UniqueConnection);
        task.Begin(helper_.data());
    }
}

void UDC_Control::Begin() {
    Handler h{AppInfo::kProductName + QStringLiteral(" - Start Function")};
    h.run([&] {
        const bool wasActive = active_;
        const bool wasPaused = paused_;
        paused_ = false;
        active_ = true;
        // A unit lost meanwhile is looked for once more now, and after that at the
        // usual pace, without failing the caller: the loss was told when it happened.
        if (port_.Lost() && (busy_ > 0 || !port_.Recover())) {
            recover_.start();
            emit UnitChanged();
            return;
        }
        try {
            // A unit found gone here (it went while the main window was open) is told
            // now and looked for as one lost during the traffic.
            Send([&] { Resume(); });
        } catch (...) {
            if (!port_.Lost()) {
                active_ = wasActive;
                paused_ = wasPaused;
            }
            throw;
        }
    });
}

void UDC_Control::Stop() {
    // A lost unit is still looked for during a pause (see Recover), but not after the
    // traffic has ended.
    if (!active_ || !port_.Lost()) recover_.stop();
    if (mode_ == 0) {
        // What waits to go out is sent by the next Begin with the whole frame.
        pending_ = false;
        flush_.stop();
        if (!port_.Lost()) Client::QEL_StopFrame();
    } else {
        InputTask().Finish();
    }
}

void UDC_Control::Pause() {
    if (!active_ || paused_) return;
    Send([&] { Stop(); });
    paused_ = true;
}

void UDC_Control::Finish() {
    if (!active_) return;
    recover_.stop();
    if (paused_) {
        paused_ = false;
    } else {
        try {
            Send([&] { Stop(); });
        } catch (...) {
            active_ = false;
            recover_.stop();
            throw;
        }
    }
    active_ = false;
}

void UDC_Control::Update(int slot, int level) {
    if (slot < 1 || slot > kSlots) throw RunTimeError(kErrSubscript);
    levels_[slot - 1] = static_cast<uint8_t>(level);
    if (!active_ || paused_ || port_.Lost() || mode_ != 0) {
        // The next Begin, or the unit coming back, sends the frame: it must reach
        // this slot.
        frameLength_ = std::max(frameLength_, slot);
        return;
    }
    if (!batched_) {
        Send([&] {
            if (slot > frameLength_) {
                Client::QEL_SendFrame(Packet(slot));
                frameLength_ = slot;
            } else {
                Client::QEL_SendSlot(slot, level);
            }
            sent_[slot - 1] = static_cast<uint8_t>(level);
        });
        return;
    }
    pendingLength_ = pending_ ? std::max(pendingLength_, slot) : slot;
    if (!pending_) {
        pending_ = true;
        pendingSince_.start();
        flush_.start();
    } else if (pendingSince_.elapsed() >= kFlushAfterMs) {
        Flush();
    }
}

void UDC_Control::Flush() {
    if (!pending_ || flushing_) return;
    if (!active_ || paused_ || port_.Lost()) {
        pending_ = false;
        return;
    }
    pending_ = false;
    flush_.stop();
    const int length = std::max(frameLength_, pendingLength_);
    int changed = 0;
    int last = 0;
    for (int i = 0; i < length; ++i) {
        if (levels_[i] != sent_[i]) {
            ++changed;
            last = i + 1;
        }
    }
    std::exception_ptr failure;
    flushing_ = true;
    try {
        Send([&] {
            if (length > frameLength_ || changed > 1) {
                Client::QEL_SendFrame(Packet(length));
                frameLength_ = length;
            } else if (changed == 1) {
                Client::QEL_SendSlot(last, levels_[last - 1]);
            }
        });
        std::copy(levels_.begin(), levels_.begin() + length, sent_.begin());
    } catch (...) {
        failure = std::current_exception();
    }
    flushing_ = false;
    // Levels that came while the command ran go with the next turn.
    if (pending_) flush_.start();
    // A failure is the unit's, told once here, since the host's call that set the
    // levels has long returned. The host's calls go on under the message.
    if (failure) {
        Handler h{AppInfo::kProductName + QStringLiteral(" - Channel Update")};
        h.runInEvent([&] { std::rethrow_exception(failure); });
    }
}

}  // namespace qel
