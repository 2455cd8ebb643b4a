/*
 * Drives the unit's RDM line through the client: discovery polled to its end, the fixture count
 * taken from it, a fixture found by index, UID or label, and a fixture's identity read and
 * decoded. count() is what the lookups start from. It reuses a finished discovery the unit already
 * holds, otherwise calls discover(), and keeps the result in count_ for the object's life. Each
 * request bumps requests_ before it is sent, so failed requests are counted too. Errors end the
 * command through Failed or the unit's call and fail, so a lookup returns only a fixture that
 * exists.
 */
#include "RdmLine.h"

#include "Output.h"

#include "core/Client.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/RdmManufacturers.h"
#include "rdm/RdmReply.h"
#include "rdm/RdmUid.h"

#include <QRegularExpression>

#include <chrono>
#include <thread>

namespace qel::cli {
namespace {

// The discovery window's poll, and how long a line may take before it counts as stuck.
constexpr auto kDiscoveryPoll = std::chrono::milliseconds(250);
// One poll every 250 ms is four a second, so 480 polls allow 120 s; the timeout message divides by
// 4 to give seconds.
constexpr int kDiscoveryPolls = 4 * 120;
// The state word holds the phase in bits 8 to 15 and the fixture count in bits 0 to 7; these are
// the two phases the code tells apart.
constexpr int kStateFinished = 0;
constexpr int kStateRunning = 1;

// Text parameter data ends at its first NUL, if any.
QString Latin1Text(QByteArray data) {
    // Without a NUL the whole payload is kept, and fromLatin1 turns each byte into one character,
    // so no byte is rejected.
    const qsizetype end = data.indexOf('\0');
    if (end >= 0) data.truncate(end);
    return QString::fromLatin1(data);
}

}  // namespace

std::optional<QByteArray> ParseUid(const QString& text) {
    // The pattern is four and eight hex digits around a colon, matched after trimming; e.g. "
    // 12ab:00000001 " gives the bytes 12 AB 00 00 00 01.
    static const QRegularExpression kUid(QStringLiteral("^([0-9A-Fa-f]{4}):([0-9A-Fa-f]{8})$"));
    const QRegularExpressionMatch m = kUid.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return QByteArray::fromHex((m.captured(1) + m.captured(2)).toLatin1());
}

int RdmLine::discover() {
    ++requests_;
    unit_.call(QStringLiteral("cannot start discovery"), [] { Client::QEL_StartDiscovery(); });
    for (int i = 0; i < kDiscoveryPolls; ++i) {
        std::this_thread::sleep_for(kDiscoveryPoll);
        ++requests_;
        const int32_t state = unit_.call(QStringLiteral("cannot follow discovery"),
                                         [] { return Client::QEL_DiscoveryState(); });
        // E.g. state 0x0105 is phase 1, still running, so polling goes on; 0x0005 is finished with
        // 5 fixtures; any other phase stops the command and reports both numbers.
        const int phase = (state >> 8) & 0xFF;
        if (phase == kStateRunning) continue;
        if (phase != kStateFinished) {
            Failed(QStringLiteral("discovery failed on the line (state %1, %2 found)")
                       .arg(phase)
                       .arg(state & 0xFF));
        }
        // The count is cached, so later count() calls send no request.
        count_ = state & 0xFF;
        return *count_;
    }
    // Reached only when every poll still saw the running phase.
    Failed(QStringLiteral("discovery did not finish within %1 s").arg(kDiscoveryPolls / 4));
}

int RdmLine::count() {
    if (count_) return *count_;
    ++requests_;
    const int32_t state = unit_.call(QStringLiteral("cannot read the discovery state"),
                                     [] { return Client::QEL_DiscoveryState(); });
    const int found = state & 0xFF;
    // A finished discovery with at least one fixture is reused. A finished one with none, or one
    // still running or failed, leads to a fresh discovery.
    if (((state >> 8) & 0xFF) == kStateFinished && found > 0) {
        count_ = found;
        return found;
    }
    return discover();
}

QByteArray RdmLine::uidOf(int index) {
    ++requests_;
    return unit_.call(QStringLiteral("cannot read the UID of fixture %1").arg(index),
                      [index] { return Client::QEL_GetDeviceUID(index); });
}

std::optional<QString> RdmLine::text(int index, int32_t pid) {
    ++requests_;
    // A fixture without the parameter says so (a NACK): that is an answer, not a failure.
    const Rdm::Reply reply = Rdm::Reply::Catch([&] { return Client::QEL_RDMGet(index, 0, pid); });
    if (reply.ok()) return Latin1Text(reply.data());
    // Any reply that is neither ok nor a NACK ends the command. The message carries the
    // parameter's catalogue description and the reply's error code cut to its low 12 bits.
    if (reply.kind() == Rdm::Reply::Kind::Nack) return std::nullopt;
    unit_.fail(
        QStringLiteral("cannot read %1 of fixture %2").arg(Rdm::Lookup(pid).description).arg(index),
        ErrTrap::ErrMake(reply.error() & 0xFFF));
}

int RdmLine::resolve(const QString& device) {
    const int n = count();
    bool numeric = false;
    // Numbers are tried first, so a label such as "3" is taken as index 3 and cannot be reached as
    // a label.
    const int index = device.toInt(&numeric);
    if (numeric) {
        if (index < 1 || index > n) {
            Failed(QStringLiteral("no fixture %1: the line has %2").arg(device).arg(n));
        }
        return index;
    }
    if (const std::optional<QByteArray> uid = ParseUid(device)) {
        // Each fixture tried costs one UID request, and the lowest matching index wins.
        for (int i = 1; i <= n; ++i) {
            if (uidOf(i) == *uid) return i;
        }
        Failed(QStringLiteral("no fixture has the UID %1").arg(device.toUpper()));
    }
    for (int i = 1; i <= n; ++i) {
        // A fixture without a label gives nothing, which never equals DEVICE. When labels repeat,
        // the lowest index wins.
        if (text(i, Rdm::Pid::DeviceLabel) == device) return i;
    }
    Failed(QStringLiteral("no fixture is labelled \"%1\" (give an index, a UID or a label)")
               .arg(device));
}

Fixture RdmLine::read(int index) {
    Fixture f;
    f.index = index;
    f.uid = uidOf(index);
    ++requests_;
    f.info = Rdm::DeviceInfo(
        unit_.call(QStringLiteral("cannot read DEVICE_INFO of fixture %1").arg(index),
                   [index] { return Client::QEL_RDMGet(index, 0, Rdm::Pid::DeviceInfo); }));
    // A DEVICE_INFO reply that is not complete stops the command, giving its size against
    // kDeviceInfoSize.
    if (!f.info.complete()) {
        Failed(QStringLiteral("fixture %1 answered DEVICE_INFO with %2 bytes, not %3")
                   .arg(index)
                   .arg(f.info.data().size())
                   .arg(Rdm::kDeviceInfoSize));
    }
    // Without a manufacturer label, the name comes from the UID's manufacturer part through
    // ManufacturerName.
    f.manufacturer = text(index, Rdm::Pid::ManufacturerLabel)
                         .value_or(Rdm::ManufacturerName(Rdm::UidManufacturer(f.uid)));
    // Without this text the model falls back to DEVICE_INFO's model id, e.g. "model 42"; a missing
    // label stays empty.
    f.model = text(index, 0x0080).value_or(QStringLiteral("model %1").arg(f.info.deviceModelId()));
    f.label = text(index, Rdm::Pid::DeviceLabel).value_or(QString());
    return f;
}

}  // namespace qel::cli
