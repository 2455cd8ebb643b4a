/*
 * Stands in for the library's driver in tests: it logs every call, picks each call's status from
 * three layers of scripts, and serves reply bytes from a time-stamped queue on the library's
 * active clock. Each operation takes mutex_, lets Next log the call and choose its status, and
 * acts only when that status is 0. Write hands each frame to the responder after releasing the
 * lock, so the responder can queue a reply with Arrive. Read blocks on arrived_ until a byte is
 * due or its time-out passes. ScriptedLibrary installs the driver and, if asked, a TestClock, and
 * resets library state on both ends.
 */
#include "scripted_driver.h"

#include <algorithm>
#include <cstring>

#include "test_clock.h"
#include "testing.h"

namespace qeltest {

// Gives "?" for any value outside the ten enumerators.
const char* OpName(Op op) {
    switch (op) {
        case Op::kListCount:
            return "ListCount";
        case Op::kListDescription:
            return "ListDescription";
        case Op::kOpen:
            return "Open";
        case Op::kClose:
            return "Close";
        case Op::kWrite:
            return "Write";
        case Op::kQueueLength:
            return "QueueLength";
        case Op::kSetTimeouts:
            return "SetTimeouts";
        case Op::kRead:
            return "Read";
        case Op::kPurge:
            return "Purge";
        case Op::kReload:
            return "Reload";
    }
    return "?";
}

// Only the low 16 bits of the body size are kept, little-endian; a 3-byte body of type 0x58 gives
// 7E 58 03 00 b0 b1 b2 E7.
Bytes Frame(uint8_t type, const Bytes& body, uint8_t endMarker) {
    Bytes f{0x7E, type, static_cast<uint8_t>(body.size() & 0xFF),
            static_cast<uint8_t>((body.size() >> 8) & 0xFF)};
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(endMarker);
    return f;
}

// The body is code, status, then data, so two data bytes give a length field of 4.
Bytes ReplyFrame(uint8_t code, uint8_t status, const Bytes& data) {
    Bytes body{code, status};
    body.insert(body.end(), data.begin(), data.end());
    return Frame(0x58, body);
}

ScriptedDriver::ScriptedDriver() = default;

void ScriptedDriver::SetDevices(std::vector<std::string> descriptions) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_ = std::move(descriptions);
}

void ScriptedDriver::StatusAtCall(size_t position, int32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    atCall_[position] = status;
}

void ScriptedDriver::StatusAt(Op op, size_t nth, int32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    atOp_[{op, nth}] = status;
}

void ScriptedDriver::StatusAlways(Op op, int32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    always_[op] = status;
}

void ScriptedDriver::ClearStatuses() {
    std::lock_guard<std::mutex> lock(mutex_);
    atCall_.clear();
    atOp_.clear();
    always_.clear();
}

void ScriptedDriver::SetResponder(Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
}

// w[4] is the first body byte of the written frame, after 0x7E, type and two length bytes; frames
// shorter than 5 bytes get no reply. The status and data are captured by copy.
void ScriptedDriver::AnswerAll(uint8_t status, const Bytes& data) {
    SetResponder([status, data](ScriptedDriver& d, const Bytes& w) {
        if (w.size() >= 5) d.Arrive(ReplyFrame(w[4], status, data));
    });
}

// The clock is read before locking. Bytes join the back of the queue, and Read, QueueLength and
// Purge stop at the first byte not yet due, so an earlier-timed call queued later waits behind it.
// Three bytes with after 10 ms and gap 2 ms are due at now+10, +12 and +14 ms. notify_all wakes a
// Read that is waiting.
void ScriptedDriver::Arrive(const Bytes& bytes, Duration after, Duration gap) {
    const auto now = qelio::ActiveClock().Now();
    std::lock_guard<std::mutex> lock(mutex_);
    auto at = now + after;
    for (uint8_t b : bytes) {
        incoming_.push_back({at, b});
        at += gap;
    }
    arrived_.notify_all();
}

// nthRead is 0-based among Read calls and is matched against the Read count taken before Next
// increments it.
void ScriptedDriver::EmptyReadAt(size_t nthRead) {
    std::lock_guard<std::mutex> lock(mutex_);
    emptyReads_.push_back(nthRead);
}

std::vector<Call> ScriptedDriver::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<Op> ScriptedDriver::Ops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Op> ops;
    for (const Call& c : calls_)
        ops.push_back(c.op);
    return ops;
}

size_t ScriptedDriver::CallCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
}

std::vector<Bytes> ScriptedDriver::Writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

size_t ScriptedDriver::Count(Op op) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = opCount_.find(op);
    return it == opCount_.end() ? 0 : it->second;
}

size_t ScriptedDriver::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return incoming_.size();
}

std::vector<std::pair<uint32_t, uint32_t>> ScriptedDriver::Timeouts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timeouts_;
}

qelio::DriverHandle ScriptedDriver::LastHandle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastHandle_;
}

// position is the index this call gets in calls_, and nth counts every earlier call of op,
// including failed ones. Later checks override earlier ones: with StatusAlways(kRead, 5) and
// StatusAt(kRead, 0, 7), the first Read answers 7 and later ones 5, unless atCall_ names that
// position.
int32_t ScriptedDriver::Next(Op op, int64_t arg) {
    const size_t position = calls_.size();
    const size_t nth = opCount_[op]++;
    int32_t status = qelio::kDriverOk;
    if (auto a = always_.find(op); a != always_.end()) status = a->second;
    if (auto o = atOp_.find({op, nth}); o != atOp_.end()) status = o->second;
    if (auto c = atCall_.find(position); c != atCall_.end()) status = c->second;
    calls_.push_back({op, status, arg});
    return status;
}

// Counts the due bytes at the front of the queue, stopping at the first one whose time is after
// now.
size_t ScriptedDriver::ArrivedLocked(qelio::Clock::TimePoint now) const {
    size_t n = 0;
    for (const Incoming& p : incoming_) {
        if (p.at > now) break;
        ++n;
    }
    return n;
}

// The count is written only on success.
int32_t ScriptedDriver::ListCount(uint32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t s = Next(Op::kListCount, 0);
    if (s == 0) *count = static_cast<uint32_t>(devices_.size());
    return s;
}

// A scripted failure returns before the index is checked. An out-of-range index also rewrites the
// logged status to not-found. At most kDescriptionSize bytes are copied, and a NUL is written only
// when the description is shorter.
int32_t ScriptedDriver::ListDescription(int32_t index, char* buffer64) {
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t s = Next(Op::kListDescription, index);
    if (s != 0) return s;
    if (index < 0 || static_cast<size_t>(index) >= devices_.size()) {
        calls_.back().status = qelio::kDriverDeviceNotFound;
        return qelio::kDriverDeviceNotFound;
    }
    const std::string& d = devices_[index];
    const size_t n = std::min<size_t>(d.size(), qelio::kDescriptionSize);
    std::memcpy(buffer64, d.data(), n);
    if (n < static_cast<size_t>(qelio::kDescriptionSize)) buffer64[n] = '\0';
    return 0;
}

// Each successful open takes the next handle, counting up from 0x100; failed opens use none.
int32_t ScriptedDriver::Open(int32_t index, qelio::DriverHandle* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t s = Next(Op::kOpen, index);
    if (s != 0) return s;
    if (index < 0 || static_cast<size_t>(index) >= devices_.size()) {
        calls_.back().status = qelio::kDriverDeviceNotFound;
        return qelio::kDriverDeviceNotFound;
    }
    *handle = lastHandle_ = nextHandle_++;
    return 0;
}

// Only logs the call; the handle is not checked.
int32_t ScriptedDriver::Close(qelio::DriverHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Next(Op::kClose, static_cast<int64_t>(handle));
}

// A failed write is neither stored in writes_ nor shown to the responder. The responder is copied
// under the lock and called after release, because Arrive takes mutex_.
int32_t ScriptedDriver::Write(qelio::DriverHandle handle, const uint8_t* data, uint32_t count,
                              uint32_t* written) {
    Responder responder;
    Bytes frame(data, data + count);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int32_t s = Next(Op::kWrite, static_cast<int64_t>(handle));
        if (s != 0) return s;
        writes_.push_back(frame);
        *written = count;
        responder = responder_;
    }
    if (responder) responder(*this, frame);
    return 0;
}

// Counts only bytes whose time has come, not all queued bytes.
int32_t ScriptedDriver::QueueLength(qelio::DriverHandle handle, uint32_t* count) {
    const auto now = qelio::ActiveClock().Now();
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t s = Next(Op::kQueueLength, static_cast<int64_t>(handle));
    if (s == 0) *count = static_cast<uint32_t>(ArrivedLocked(now));
    return s;
}

// The pair is logged even when the call fails, but only success changes readTimeout_. It starts at
// zero, so a Read before any SetTimeouts returns at once with whatever is due.
int32_t ScriptedDriver::SetTimeouts(qelio::DriverHandle handle, uint32_t readMs, uint32_t writeMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t s = Next(Op::kSetTimeouts, static_cast<int64_t>(handle));
    timeouts_.push_back({readMs, writeMs});
    if (s == 0) readTimeout_ = std::chrono::milliseconds(readMs);
    return s;
}

// The lock must be a unique_lock so that WaitUntil can release it while waiting.
int32_t ScriptedDriver::Read(qelio::DriverHandle handle, uint8_t* buffer, uint32_t count,
                             uint32_t* got) {
    qelio::Clock& clock = qelio::ActiveClock();
    std::unique_lock<std::mutex> lock(mutex_);
    const size_t nth = opCount_[Op::kRead];
    const int32_t s = Next(Op::kRead, static_cast<int64_t>(handle));
    *got = 0;
    if (s != 0) return s;
    if (std::find(emptyReads_.begin(), emptyReads_.end(), nth) != emptyReads_.end()) {
        buffer[0] = 0xEE;  // not delivered: the count says 0
        return 0;
    }
    // Waits, on the library's clock, up to the read time-out for a byte to arrive.
    const auto deadline = clock.Now() + readTimeout_;
    // Returns as soon as at least one byte is due, without filling count. With a 100 ms time-out
    // and a byte due in 30 ms, it wakes at 30 ms and returns 1. If count is 0, n stays 0 and it
    // waits out the whole time-out.
    for (;;) {
        const auto now = clock.Now();
        uint32_t n = 0;
        while (n < count && !incoming_.empty() && incoming_.front().at <= now) {
            buffer[n++] = incoming_.front().byte;
            incoming_.pop_front();
        }
        if (n > 0 || now >= deadline) {
            *got = n;
            return 0;
        }
        // Sleeps until the earlier of the deadline and the next byte's time, or until Arrive
        // notifies; a spurious wake just reruns the loop.
        const auto wake = incoming_.empty() ? deadline : std::min(deadline, incoming_.front().at);
        clock.WaitUntil(lock, arrived_, wake);
    }
}

// Bit 0 of mask discards due bytes even when the scripted status is non-zero; other bits have no
// effect here.
int32_t ScriptedDriver::Purge(qelio::DriverHandle handle, uint32_t mask) {
    const auto now = qelio::ActiveClock().Now();
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t s = Next(Op::kPurge, static_cast<int64_t>(handle));
    if (mask & 1) {
        // Discard what has arrived; bytes still on their way arrive later.
        size_t n = ArrivedLocked(now);
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<long>(n));
    }
    return s;
}

// The logged arg packs vendor into the high 16 bits: vendor 0x1234 and product 0x5678 give
// 0x12345678.
int32_t ScriptedDriver::Reload(uint16_t vendor, uint16_t product) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Next(Op::kReload, vendor * 0x10000 + product);
}

// The raw pointers are kept after ownership passes to the library. State is reset only after both
// installs.
ScriptedLibrary::ScriptedLibrary(bool testClock) {
    auto driver = std::make_unique<ScriptedDriver>();
    driver_ = driver.get();
    qelio::InstallDriver(std::move(driver));
    if (testClock) {
        auto clock = std::make_unique<TestClock>();
        clock_ = clock.get();
        qelio::InstallClock(std::move(clock));
    }
    qelio::testing::ResetLibraryState();
}

// State is reset while the driver is still installed. The clock is removed only if this object
// installed one.
ScriptedLibrary::~ScriptedLibrary() {
    qelio::testing::ResetLibraryState();
    qelio::InstallDriver(nullptr);
    if (clock_) qelio::InstallClock(nullptr);
}

}  // namespace qeltest
