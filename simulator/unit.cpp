/*
 * Simulates the interface unit's command handling: a request body is split into a command code and
 * payload, checked against the payload-length table, then routed by code to the identity, timing,
 * DMX output and input, RDM or firmware handler. Each handler returns a status and optional data,
 * and HandleBody puts the echoed code and status in front of that data. One mutex guards identity,
 * timing, output, loader and flash times. Handle holds it for the whole dispatch, so the private
 * handlers run under that lock and take none themselves. A successful firmware finish replaces the
 * firmware version that later identity queries report.
 */
#include "unit.h"

#include <map>
#include <utility>

#include "rdm_defs.h"
#include "unit_status.h"

namespace qelsim {

namespace {

// Inclusive bounds on the payload length, not counting the command byte; for example, {2, 2} for
// kSetMarkTime admits exactly one 16-bit value.
struct PayloadLimits {
    size_t minimum, maximum;
};

// The payload sizes each command takes. A code not listed is unknown to the unit.
const std::map<uint8_t, PayloadLimits>& Limits() {
    using namespace command;
    // Built once on the first call. Handle refuses any code missing here before Dispatch runs, and
    // refuses any payload shorter than the minimum. The handlers therefore read payload[0] and
    // fixed offsets without further checks. kSendFrame's {2, 514} is a universe byte, a start code
    // and up to 512 levels. kRdmGet's {5, 236} is a 5-byte header and up to 231 bytes of parameter
    // data.
    static const std::map<uint8_t, PayloadLimits> limits = {
        {kName, {0, 1}},
        {kHardwareRevision, {0, 0}},
        {kFirmwareRevision, {1, 1}},
        {kSerial, {1, 1}},
        {kUid, {0, 0}},
        {kGetFrameRate, {0, 0}},
        {kSetFrameRate, {1, 1}},
        {kGetMarkTime, {0, 0}},
        {kSetMarkTime, {2, 2}},
        {kGetBreakTime, {0, 0}},
        {kSetBreakTime, {2, 2}},
        {kGetTimeout, {0, 0}},
        {kSetTimeout, {1, 1}},
        {kSendFrame, {2, 2 + 512}},
        {kStopFrame, {0, 0}},
        {kSendSlot, {3, 3}},
        {kGetInput, {1, 1}},
        {kStartDiscovery, {0, 0}},
        {kDiscoveryState, {0, 0}},
        {kDeviceUid, {1, 1}},
        {kRdmGet, {5, 5 + 231}},
        {kRdmSet, {5, 5 + 231}},
        {kQueuedMessage, {1, 2}},
        {kBroadcastMask, {2, 2}},
        {kFirmwareRecord, {kRecordSize, kRecordSize}},
        {kFirmwareFinish, {0, 0}},
        {kBuild, {0, 0}},
    };
    return limits;
}

// The factory probe is not in the table. It is answered only when identity_.factoryMode is set,
// and then only with exactly this many payload bytes; otherwise it is an unknown command.
constexpr uint8_t kFactoryProbePayload = 4;
constexpr uint8_t kOptionDefault = 0x01;  // the option byte of the identity queries

// Text with a 0 byte after it, used by the firmware-revision and serial replies; the name and
// hardware-revision replies carry no terminator.
Bytes Text0(const std::string& text) {
    Bytes b;
    PutText(b, text);
    b.push_back(0);
    return b;
}

// Three one-byte values in the order current, minimum, maximum; the cast keeps the low 8 bits of
// each. Used for the rate and the time-out.
Bytes Triple(const TimingValue& v) {
    return {static_cast<uint8_t>(v.current), static_cast<uint8_t>(v.minimum),
            static_cast<uint8_t>(v.maximum)};
}

// The same three values at two bytes each, six bytes in all, used for the mark and break times.
Bytes Triple16(const TimingValue& v) {
    Bytes b;
    for (uint16_t x : {v.current, v.minimum, v.maximum})
        PutLe16(b, x);
    return b;
}

UnitReply Ok(Bytes data = {}) {
    return {status::kOk, std::move(data)};
}
// Carries a status and no data. Firmware also uses it for a kOk status, so a successful firmware
// step replies with no data.
UnitReply Refuse(uint8_t s) {
    return {s, {}};
}

}  // namespace

// Members are built in their header order, not in this list's order. input_ therefore receives an
// already built output_ and time_, and rdm_ receives line_ and identity_.uid. Moving those fields
// above their sources in the header would hand them unconstructed members.
Unit::Unit(UnitIdentity identity, SharedTime time)
    : identity_(std::move(identity)),
      time_(std::move(time)),
      input_(output_, time_),
      loader_(identity_.model),
      rdm_(identity_.uid, line_, time_) {}

// Taken under the lock so that adding a responder cannot overlap a Transmit made while a command
// is handled.
void Unit::Attach(std::shared_ptr<RdmResponder> responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    line_.Attach(std::move(responder));
}

// Only firmware record and finish bodies take time, as set by SetFlashTime; every other body, and
// an empty one, answers at once.
Duration Unit::WorkTime(const Bytes& body) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (body.empty()) return Duration::zero();
    if (body[0] == command::kFirmwareRecord) return flash_.record;
    if (body[0] == command::kFirmwareFinish) return flash_.finish;
    return Duration::zero();
}

void Unit::SetFlashTime(FlashTime t) {
    std::lock_guard<std::mutex> lock(mutex_);
    flash_ = t;
}

UnitIdentity Unit::Identity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return identity_;
}

// The payload is copied without its code byte. For example, body {kSetFrameRate, 30} becomes
// Handle(kSetFrameRate, {30}), and on success the reply is {kSetFrameRate, kOk} with no data after
// it.
Bytes Unit::HandleBody(const Bytes& body) {
    if (body.empty()) return {0, status::kFrameFormat};
    UnitReply r = Handle(body[0], Bytes(body.begin() + 1, body.end()));
    Bytes reply{body[0], r.status};
    reply.insert(reply.end(), r.data.begin(), r.data.end());
    return reply;
}

// The checks run in a fixed order: factory probe, unknown code, too short, too long. A
// kSetFrameRate with no payload gets kDataMissing, and one with two bytes gets kTooLong; neither
// reaches Dispatch.
UnitReply Unit::Handle(uint8_t code, const Bytes& payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (code == command::kFactoryProbe && identity_.factoryMode) {
        return payload.size() == kFactoryProbePayload ? Ok() : Refuse(status::kDataMissing);
    }
    auto limits = Limits().find(code);
    if (limits == Limits().end()) return Refuse(status::kUnknownCommand);
    if (payload.size() < limits->second.minimum) return Refuse(status::kDataMissing);
    if (payload.size() > limits->second.maximum) return Refuse(status::kTooLong);
    return Dispatch(code, payload);
}

// Only codes in the table arrive here, so the default branch sees just the eight get and set codes
// for rate, mark, break and time-out.
UnitReply Unit::Dispatch(uint8_t code, const Bytes& payload) {
    using namespace command;
    switch (code) {
        case kName:
        case kHardwareRevision:
        case kFirmwareRevision:
        case kSerial:
        case kUid:
        case kBuild:
            return Identify(code, payload);
        case kSendFrame:
        case kStopFrame:
        case kSendSlot:
        case kGetInput:
            return Output(code, payload);
        case kStartDiscovery:
        case kDiscoveryState:
        case kDeviceUid:
        case kRdmGet:
        case kRdmSet:
        case kQueuedMessage:
        case kBroadcastMask:
            return RdmCommand(code, payload);
        case kFirmwareRecord:
        case kFirmwareFinish:
            return Firmware(code, payload);
        default:
            return TimingCommand(code, payload);
    }
}

// kName with no payload returns the name. With its one optional byte it returns the 16-bit model,
// but only if that byte is kOptionDefault. A unit with legacyModelQuery refuses the byte as too
// long, as if the table limit were 0.
UnitReply Unit::Identify(uint8_t code, const Bytes& payload) {
    using namespace command;
    switch (code) {
        case kName:
            if (payload.empty()) {
                Bytes b;
                PutText(b, identity_.name);
                return Ok(b);
            }
            if (identity_.legacyModelQuery) return Refuse(status::kTooLong);
            if (payload[0] != kOptionDefault) return Refuse(status::kNotAnOption);
            {
                Bytes b;
                PutLe16(b, identity_.model);
                return Ok(b);
            }
        case kHardwareRevision: {
            Bytes b;
            PutText(b, identity_.hardwareRevision);
            return Ok(b);
        }
        case kFirmwareRevision:
        case kSerial:
            // The table guarantees exactly one byte here, so payload[0] is always present.
            if (payload[0] != kOptionDefault) return Refuse(status::kNotAnOption);
            return Ok(Text0(code == kSerial ? identity_.serial : identity_.firmware.Text()));
        case kUid: {
            Bytes b;
            rdm::PutUid(b, identity_.uid);
            return Ok(b);
        }
        // Reached only by kBuild, answered with the 32-bit build number of the current firmware.
        default: {  // build number
            Bytes b;
            PutLe32(b, identity_.firmware.build);
            return Ok(b);
        }
    }
}

// The first switch answers the four gets, and the set codes fall through to the second switch,
// whose default is only kSetTimeout. A setter returning false leaves the unit with kOutOfRange;
// for example, the tests expect a break of 5000 us to be refused against the 88 to 1000 the unit
// reports.
UnitReply Unit::TimingCommand(uint8_t code, const Bytes& payload) {
    using namespace command;
    switch (code) {
        case kGetFrameRate:
            return Ok(Triple(timing_.Rate()));
        case kGetMarkTime:
            return Ok(Triple16(timing_.Mark()));
        case kGetBreakTime:
            return Ok(Triple16(timing_.Break()));
        case kGetTimeout:
            return Ok(Triple(timing_.Timeout()));
        default:
            break;
    }
    bool accepted = false;
    switch (code) {
        case kSetFrameRate:
            accepted = timing_.SetRate(payload[0]);
            break;
        case kSetMarkTime:
            accepted = timing_.SetMark(GetLe16(payload, 0));
            break;
        case kSetBreakTime:
            accepted = timing_.SetBreak(GetLe16(payload, 0));
            break;
        default:  // time-out
            accepted = timing_.SetTimeout(payload[0]);
            break;
    }
    return accepted ? Ok() : Refuse(status::kOutOfRange);
}

// Only the output and the timing go back to their defaults; identity, loader and RDM state are not
// touched here.
void Unit::PowerCycle() {
    std::lock_guard<std::mutex> lock(mutex_);
    output_.Reset();
    timing_ = FrameTiming{};
}

// A kSendFrame payload is universe, start code, then levels, and only universe 0 is taken. For
// example, {0, 0, 10, 20} sends start code 0 with levels 10 and 20, both to the output state and
// to any listeners on the line.
UnitReply Unit::Output(uint8_t code, const Bytes& payload) {
    using namespace command;
    switch (code) {
        case kSendFrame: {
            if (payload[0] != 0) return Refuse(status::kNotAnOption);  // one universe only
            Bytes levels(payload.begin() + 2, payload.end());
            output_.Send(payload[1], levels);
            line_.Transmit(payload[1], levels);
            return Ok();
        }
        case kStopFrame:
            output_.Stop();
            return Ok();
        case kSendSlot: {
            uint16_t slot = GetLe16(payload, 0);
            // Slots are numbered from 1, so 0 and anything above kDmxSlots are out of range.
            if (slot < 1 || slot > kDmxSlots) return Refuse(status::kOutOfRange);
            output_.SetSlot(slot, payload[2]);
            // With listeners on the line, the changed frame is transmitted again so they see the
            // new level, but only while the output is sending.
            if (line_.HasListeners()) {
                DmxFrame f = output_.Current();
                if (f.sending) line_.Transmit(f.startCode, f.levels);
            }
            return Ok();
        }
        default:  // received input
            // The received-input query takes only option 1.
            if (payload[0] != 1) return Refuse(status::kNotAnOption);
            return Ok(input_.Read());
    }
}

UnitReply Unit::RdmCommand(uint8_t code, const Bytes& payload) {
    using namespace command;
    switch (code) {
        case kStartDiscovery:
            rdm_.StartDiscovery();
            return Ok();
        case kDiscoveryState:
            return Ok(rdm_.DiscoveryReport());
        case kDeviceUid:
            return rdm_.DeviceUid(payload[0]);
        case kQueuedMessage:
            // The optional second byte is the status type; with it left out, the advisory type is
            // used.
            return rdm_.Queued(payload[0],
                               payload.size() > 1 ? payload[1] : uint8_t{rdm::kStatusAdvisory});
        case kBroadcastMask:
            rdm_.SetBroadcastMask(GetBe16(payload, 0));
            return Ok();
        default: {
            // Payload byte 0, two 16-bit fields at offsets 1 and 3, and parameter data from offset
            // 5. A 5-byte payload therefore sends an empty parameter.
            uint8_t commandClass = code == kRdmGet ? rdm::kGetCommand : rdm::kSetCommand;
            return rdm_.Request(commandClass, payload[0], GetBe16(payload, 1), GetBe16(payload, 3),
                                Bytes(payload.begin() + 5, payload.end()));
        }
    }
}

// A record passes the loader's status straight back. A finish changes identity_.firmware only on
// kOk, so after a failed finish the revision and build queries still report the previous firmware.
UnitReply Unit::Firmware(uint8_t code, const Bytes& payload) {
    if (code == command::kFirmwareRecord) return Refuse(loader_.Record(payload));
    FirmwareVersion installed;
    uint8_t s = loader_.Finish(&installed);
    if (s == status::kOk) identity_.firmware = installed;
    return Refuse(s);
}

}  // namespace qelsim
