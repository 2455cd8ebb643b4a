/*
 * Wraps an ordinary simulated fixture so that a test's script decides its answers to GET and SET
 * requests addressed to its UID. Anything that fails to decode, is addressed elsewhere or is of
 * another command class goes straight to the wrapped fixture, and so does any request the script
 * answers with Pass. Respond asks the script and builds the reply through Reply. ACK data longer
 * than one packet's parameter data goes out as an ACK_OVERFLOW part, and the remainder is kept in
 * rest_ under the request's key. Part hands that remainder out when the same request is repeated.
 * MakeScriptedResponder builds the wrapped fixture from the simulator's fixture kinds.
 */
#include "simsupport/ScriptedResponder.h"

#include "fixtures.h"
#include "rdm_packet.h"
#include "rdm_responder.h"
#include "simsupport/ScriptedResponderFactory.h"

#include <optional>

namespace qel::test {

namespace {

namespace rdm = qelsim::rdm;
using qelsim::Bytes;

class ScriptedResponder : public qelsim::RdmResponder {
  public:
    ScriptedResponder(std::shared_ptr<qelsim::VirtualDevice> inner, RdmScript script)
        : inner_(std::move(inner)), script_(std::move(script)) {}

    std::optional<Bytes> Respond(const Bytes& request) override {
        const rdm::Decoded decoded = rdm::Decode(request);
        const rdm::Packet& p = decoded.packet;
        // Undecodable packets, packets for other UIDs and discovery or other command classes never
        // reach the script, so discovery behaves exactly as the wrapped fixture's.
        if (decoded.error != rdm::DecodeError::kNone || p.destination != inner_->Uid() ||
            (p.commandClass != rdm::kGetCommand && p.commandClass != rdm::kSetCommand)) {
            return inner_->Respond(request);
        }
        const Key key{p.commandClass, p.subDevice, p.pid};
        // A repeat of the request whose answer overflowed gets the next part of the kept data
        // without asking the script again. The transaction number is not part of the key, so a
        // repeat with a new transaction still continues.
        if (rest_ && rest_->first == key) return Part(p, std::move(rest_->second));
        // Any other request drops a pending remainder, so an overflow sequence left unfinished
        // does not leak into a later answer.
        rest_.reset();

        // The script sees the sub-device, the PID, whether the request is a SET, and the parameter
        // data as a string of raw bytes.
        const RdmAnswer answer = script_({p.subDevice, p.pid, p.commandClass == rdm::kSetCommand,
                                          std::string(p.data.begin(), p.data.end())});
        switch (answer.kind) {
            case RdmAnswer::Pass:
                return inner_->Respond(request);
            case RdmAnswer::Silent:
                return std::nullopt;
            case RdmAnswer::Nack:
                // The reason code goes out high byte first in two bytes, so reason 0x0005 becomes
                // {0x00, 0x05}.
                return Reply(p, rdm::kNackReason,
                             Bytes{static_cast<uint8_t>(answer.reason >> 8),
                                   static_cast<uint8_t>(answer.reason)});
            case RdmAnswer::BadChecksum: {
                Bytes out = Reply(p, rdm::kAck, Bytes(answer.data.begin(), answer.data.end()));
                out.back() ^= 0xFF;  // the low byte of the checksum
                return out;
            }
            case RdmAnswer::OtherTransaction: {
                rdm::Packet other = p;
                ++other.transaction;
                // The reply is otherwise a normal ACK carrying the script's data, but it answers a
                // transaction number one higher than the request's.
                return Reply(other, rdm::kAck, Bytes(answer.data.begin(), answer.data.end()));
            }
            case RdmAnswer::Ack:
                break;
        }
        const Bytes data(answer.data.begin(), answer.data.end());
        // Data that fits in one packet's parameter data goes out as a single plain ACK and leaves
        // rest_ empty.
        if (data.size() <= rdm::kMaxParamData) return Reply(p, rdm::kAck, data);
        // The bytes after the first kMaxParamData are kept under this request's key for the
        // controller's next, identical request.
        rest_.emplace(key, Bytes(data.begin() + rdm::kMaxParamData, data.end()));
        return Reply(p, rdm::kAckOverflow, Bytes(data.begin(), data.begin() + rdm::kMaxParamData));
    }

  private:
    // Identifies which request a pending overflow belongs to: command class, sub-device and PID,
    // compared member by member.
    struct Key {
        uint8_t commandClass;
        uint16_t subDevice, pid;
        bool operator==(const Key&) const = default;
    };

    // Sends the next part of the kept data. The last part, kMaxParamData bytes or fewer, goes as a
    // plain ACK and ends the sequence by clearing rest_. A longer remainder goes out as another
    // ACK_OVERFLOW part and stores the shorter rest under the same key.
    Bytes Part(const rdm::Packet& p, Bytes rest) {
        if (rest.size() <= rdm::kMaxParamData) {
            rest_.reset();
            return Reply(p, rdm::kAck, rest);
        }
        const Bytes part(rest.begin(), rest.begin() + rdm::kMaxParamData);
        rest_.emplace(rest_->first, Bytes(rest.begin() + rdm::kMaxParamData, rest.end()));
        return Reply(p, rdm::kAckOverflow, part);
    }

    // Addresses the response back to the requester, from the wrapped fixture's UID, with the
    // request's transaction, sub-device and PID. Adding one to the command class turns an E1.20
    // GET or SET command into its response class.
    Bytes Reply(const rdm::Packet& request, uint8_t type, Bytes data) const {
        rdm::Packet out;
        out.destination = request.source;
        out.source = inner_->Uid();
        out.transaction = request.transaction;
        out.portOrResponseType = type;
        out.subDevice = request.subDevice;
        out.commandClass = static_cast<uint8_t>(request.commandClass + 1);
        out.pid = request.pid;
        out.data = std::move(data);
        return rdm::Encode(out);
    }

    std::shared_ptr<qelsim::VirtualDevice> inner_;
    RdmScript script_;
    // The overflow bytes still to send and the request they answer; empty when no overflow is
    // pending.
    std::optional<std::pair<Key, Bytes>> rest_;
};

}  // namespace

std::shared_ptr<qelsim::RdmResponder> MakeScriptedResponder(const std::string& kind, uint64_t uid,
                                                            qelsim::SharedTime time,
                                                            RdmScript script) {
    auto inner = qelsim::MakeFixture(kind, uid, std::move(time));
    // The simulator knows no fixture of this kind, so no responder is made.
    if (!inner) return nullptr;
    return std::make_shared<ScriptedResponder>(std::move(inner), std::move(script));
}

}  // namespace qel::test
