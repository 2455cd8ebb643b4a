// The plugin's central object: the output universe, the mode (DMX output or input),
// and starting, pausing and ending the traffic with the unit. Every window gets it as
// its data object.
#pragma once

#include "core/FDF_Port.h"
#include "core/SYS_Status.h"

#include <QByteArray>
#include "forms/HCF_Data.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>

namespace qel {

class IO_Tasks;

class UDC_Control : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    static constexpr int kSlots = 512;
    static constexpr int kInitialFrameLength = 24;
    // Levels wait at most this long for the host to return to its event loop: a host
    // that sets levels in a loop of its own still gets them out at this pace.
    static constexpr int kFlushAfterMs = 20;
    // How often a lost unit is looked for.
    static constexpr int kRecoverEveryMs = 500;

    explicit UDC_Control(QObject* parent = nullptr);
    ~UDC_Control() override;

    QString DataClass() const override { return QStringLiteral("UDC_Control"); }

    FDF_Port& Port() { return port_; }
    SYS_Status& SState() { return sstate_; }

    int Mode() const { return mode_; }
    // Stores the mode under "DMXInActive" when it changes.
    void SetMode(int mode);

    // Keeps the host's helper and where the mode is stored, and reads the mode.
    void Initialise(QObject* helper, const QString& appName, const QString& section);

    void Begin();
    void Pause();
    void Finish();
    // Keeps a level; while traffic runs, what changed goes to the unit once the host's
    // burst of calls is over (or kFlushAfterMs after the first change kept waiting).
    void Update(int slot, int level);
    // Sends what changed since the last send: one slot command for one changed slot,
    // the whole frame for more, or for a frame that grew.
    void Flush();

    // One command per Update, as soon as it comes; only for measuring the difference.
    void SetBatched(bool batched) { batched_ = batched; }

    bool Active() const { return active_; }
    bool Paused() const { return paused_; }
    // Traffic runs (or is paused) but the unit went away: levels are kept and the unit
    // is looked for.
    bool Recovering() const { return active_ && port_.Lost(); }
    // A look for the lost unit or a send is in progress: something under it may wait
    // for the unit and let the host call in.
    bool Busy() const { return busy_ > 0 || flushing_; }
    int FrameLength() const { return frameLength_; }
    int Level(int slot) const;

  signals:
    // The unit was lost, or came back.
    void UnitChanged();

  private:
    // The start code and levels 1..length, as the unit takes a frame.
    QByteArray Packet(int length) const;
    // Stops what runs in the current mode.
    void Stop();
    // A command that failed because the unit can no longer be reached sends nothing
    // more until the unit is back, so that the failure is reported once rather than on
    // every level.
    template <typename F>
    void Send(F&& send);
    // The unit no longer answers: its port is closed and looked for again.
    void Lose();
    // One look for the lost unit; when it is back, the traffic goes on from where the
    // levels are now.
    void Recover();
    // The input task lost the unit.
    void InputLost();
    // Output: the whole frame; input: the poll.
    void Resume();

    FDF_Port port_;
    SYS_Status sstate_;
    int mode_ = 0;
    int frameLength_ = kInitialFrameLength;
    std::array<uint8_t, kSlots> levels_{};
    std::array<uint8_t, kSlots> sent_{};  // what the unit holds, up to frameLength_
    int pendingLength_ = 0;               // highest slot changed since the last send
    bool pending_ = false;
    bool flushing_ = false;
    bool batched_ = true;
    QElapsedTimer pendingSince_;
    QTimer flush_;
    QTimer recover_;
    bool active_ = false;
    bool paused_ = false;
    int busy_ = 0;
    QPointer<QObject> helper_;
    QString appName_;
    QString section_;
};

// The loaded window of the plugin with this name, or nullptr.
QWidget* FindForm(const QString& name);

}  // namespace qel
