// (Simulator headers stay out of here: their member names clash with Qt's keywords.)
//
// A fixture on the simulated line whose answers a test scripts per request: anything the
// script passes goes to an ordinary virtual fixture of the same UID, so discovery and
// every parameter the test leaves alone behave as that fixture's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qelsim {
class RdmResponder;
}

namespace qel::test {

struct RdmRequest {
    int subDevice = 0;
    int pid = 0;
    bool set = false;
    std::string data;
};

struct RdmAnswer {
    enum Kind { Pass, Ack, Nack, Silent, BadChecksum, OtherTransaction };
    Kind kind = Pass;
    std::string data;  // Ack: longer than one packet holds goes out in ACK_OVERFLOW parts
    int reason = 0;    // Nack: the E1.20 reason code

    static RdmAnswer Passed() { return {}; }
    static RdmAnswer Acked(std::string bytes) { return {Ack, std::move(bytes), 0}; }
    static RdmAnswer Nacked(int code) { return {Nack, {}, code}; }
    static RdmAnswer NoAnswer() { return {Silent, {}, 0}; }
    // An ACK of `bytes` that arrives damaged, or that answers another transaction.
    static RdmAnswer Damaged(std::string bytes) { return {BadChecksum, std::move(bytes), 0}; }
    static RdmAnswer Stale(std::string bytes) { return {OtherTransaction, std::move(bytes), 0}; }
};

using RdmScript = std::function<RdmAnswer(const RdmRequest&)>;

}  // namespace qel::test
