/*
 * Builds Reply values: Ack wraps response data, FromError sorts a plugin error number into a NACK
 * or a failure, and Catch runs a client call and sends its result or raised PluginError through
 * those two.
 */
#include "rdm/RdmReply.h"

#include "core/ErrTrap.h"
#include "core/PluginError.h"

namespace qel::Rdm {

Reply Reply::Ack(QByteArray data) {
    Reply r;
    r.kind_ = Kind::Ack;
    r.data_ = std::move(data);
    return r;
}

Reply Reply::FromError(int32_t number) {
    Reply r;
    r.error_ = number;
    // Both bounds are inclusive, so NR_UNKNOWN_PID itself gives a NACK that nackReason reports as
    // reason 0.
    r.kind_ = number >= ErrTrap::NR_UNKNOWN_PID && number <= ErrTrap::NR_SUB_DEVICE_OUT_OF_RANGE
                  ? Kind::Nack
                  : Kind::Failed;
    return r;
}

Reply Reply::Catch(const std::function<QByteArray()>& exchange) {
    try {
        return Ack(exchange());
    } catch (const PluginError& e) {
        return FromError(e.number());
    }
}

int Reply::nackReason() const {
    return kind_ == Kind::Nack ? error_ - ErrTrap::NR_UNKNOWN_PID : -1;
}

}  // namespace qel::Rdm
