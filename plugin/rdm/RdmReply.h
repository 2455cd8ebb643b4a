// The outcome of one RDM request as a value: the response data, a NACK with its E1.20
// reason, or a failure to get an answer at all (line, unit or library), kept apart so
// that tools can tell "the device said no" from "nobody answered".
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace qel::Rdm {

class Reply {
  public:
    enum class Kind { Ack, Nack, Failed };

    static Reply Ack(QByteArray data);
    // A plugin error number as an outcome: 4128..4137 are NACKs with reason number - 4128,
    // anything else a failure.
    static Reply FromError(int32_t number);
    // Runs `exchange` (a client call) and keeps what it gives or the error it raises.
    // Errors that are not plugin errors pass through.
    static Reply Catch(const std::function<QByteArray()>& exchange);

    Kind kind() const { return kind_; }
    bool ok() const { return kind_ == Kind::Ack; }
    const QByteArray& data() const { return data_; }
    // E1.20 NACK reason code (0 = unknown PID ...), -1 when not a NACK.
    int nackReason() const;
    // The plugin error number of a NACK or failure; 0 for an ACK.
    int32_t error() const { return error_; }

  private:
    Kind kind_ = Kind::Failed;
    QByteArray data_;
    int32_t error_ = 0;
};

}  // namespace qel::Rdm
