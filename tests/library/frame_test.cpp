// Frames, the reply parser, per-byte waits, PurgePending, every failure.
#include "frame.h"
#include "device.h"
#include "failure.h"
#include "lib_test_util.h"

namespace qeltest {
namespace {

using qelio::TicksToDuration;
using qelio::frame::ReplyParser;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Feeds every byte in order and returns the parser in whatever state it stopped, finished or not,
// so a test can go on feeding it or expire it.
ReplyParser Parse(const Bytes& bytes) {
    ReplyParser p;
    for (uint8_t b : bytes)
        p.Feed(b);
    return p;
}

// Traces a frame with a two-byte body: noise keeps state 0, the start marker gives 1, the type
// byte 2, the length's low and high bytes 3 and 4, the first body byte stays in 4, the last body
// byte moves to 5 and the end marker to 6. Data() holds the type byte followed by the body.
TEST(ReplyParserTest, States) {
    ReplyParser p;
    EXPECT_EQ(p.State(), 0);
    p.Feed(0x00);
    EXPECT_EQ(p.State(), 0);
    p.Feed(0x7E);
    EXPECT_EQ(p.State(), 1);
    p.Feed(0x58);
    EXPECT_EQ(p.State(), 2);
    p.Feed(0x02);
    EXPECT_EQ(p.State(), 3);
    p.Feed(0x00);
    EXPECT_EQ(p.State(), 4);
    p.Feed(0xAA);
    EXPECT_EQ(p.State(), 4);
    p.Feed(0xBB);
    EXPECT_EQ(p.State(), 5);
    EXPECT_FALSE(p.Done());
    p.Feed(0xE7);
    EXPECT_EQ(p.State(), 6);
    EXPECT_TRUE(p.Done());
    EXPECT_FALSE(p.Accepting());
    p.Feed(0x7E);  // ignored
    EXPECT_EQ(Bytes(p.Data(), p.Data() + p.Count()), (Bytes{0x58, 0xAA, 0xBB}));
    EXPECT_FALSE(p.EndMarkerError());
    EXPECT_FALSE(p.LengthError());
}

// With both length bytes zero the parser skips the body state and waits for the end marker;
// Count() of 1 shows the stored type byte is counted.
TEST(ReplyParserTest, LengthZeroGoesStraightToTheEndMarker) {
    ReplyParser p = Parse({0x7E, 0x58, 0x00, 0x00});
    EXPECT_EQ(p.State(), 5);
    p.Feed(0xE7);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(p.Count(), 1u);
}

// Expiring before any start marker ends the parse cleanly with nothing stored. Expiring inside a
// frame is a length error for every prefix from the start marker up to the last body byte.
TEST(ReplyParserTest, ExpiryBeforeAndInsideAFrame) {
    ReplyParser a = Parse({0x01, 0x02});
    a.Expire();
    EXPECT_TRUE(a.Done());
    EXPECT_FALSE(a.LengthError());
    EXPECT_EQ(a.Count(), 0u);
    // n stops at 6, so the end marker (index 6) is never fed.
    for (size_t n = 1; n <= 6; ++n) {
        const Bytes frame{0x7E, 0x58, 0x02, 0x00, 0x01, 0x02, 0xE7};
        ReplyParser b = Parse(Bytes(frame.begin(), frame.begin() + static_cast<long>(n)));
        b.Expire();
        EXPECT_TRUE(b.LengthError()) << n;
    }
}

// A declared length beyond the buffer is still read to the end marker so the line is drained, but
// storage stops at kBodyBuffer.
TEST(ReplyParserTest, OversizeLengthIsDrainedNotStored) {
    Bytes body(700, 0x11);
    ReplyParser p = Parse(Frame(0x58, body));
    EXPECT_TRUE(p.Done());
    EXPECT_TRUE(p.LengthError());
    EXPECT_TRUE(p.Oversize());
    EXPECT_EQ(p.Count(), qelio::frame::kBodyBuffer);
    // 599 body bytes plus the type byte make 600 stored bytes, which the buffer still holds
    // without a length error.
    ReplyParser q = Parse(Frame(0x58, Bytes(599, 0x22)));
    EXPECT_FALSE(q.LengthError());
    EXPECT_EQ(q.Count(), 600u);
    // Oversize is already known after the two length bytes, before any body byte arrives.
    ReplyParser big = Parse({0x7E, 0x58, 0xFF, 0xFF});
    EXPECT_TRUE(big.Oversize());
}

// A frame is start marker, type, length low, length high, body and end marker, so 300 body bytes
// give 305 bytes with 300 = 1*256 + 44 as the length bytes 44 and 1.
TEST(FrameTest, BuildAndWait) {
    EXPECT_EQ(qelio::frame::BuildFrame(0x58, nullptr, 0), (Bytes{0x7E, 0x58, 0, 0, 0xE7}));
    Bytes body(300, 1);
    Bytes f = qelio::frame::BuildFrame(0x58, body.data(), body.size());
    EXPECT_EQ(f[2], 300 % 256);
    EXPECT_EQ(f[3], 1);
    EXPECT_EQ(f.size(), 305u);
    // All four expected values fit base + n*16384/200 in integer division: for n = 11,
    // 11*16384/200 = 901, so 18022 + 901 = 18923; for n = 4 it adds 327, for n = 69 it adds 5652.
    EXPECT_EQ(qelio::frame::PerByteWait(18022, 11), 18923);
    EXPECT_EQ(qelio::frame::PerByteWait(16384, 4), 16384 + 327);
    EXPECT_EQ(qelio::frame::PerByteWait(1638, 69), 7290);
    EXPECT_EQ(qelio::frame::PerByteWait(163840, 1), 163921);
}

// Each test starts with port 1 open on the scripted driver, so its first command is the first
// request since load.
class Exchange : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        OpenPort1();
    }
    // Replies with `bytes` to the next write, first byte after `after`, then `gap` apart.
    void ReplyWith(const Bytes& bytes, Duration after = Duration::zero(),
                   Duration gap = Duration::zero()) {
        // The bytes and timings are captured by value, so the responder still holds them after
        // ReplyWith returns.
        driver().SetResponder(
            [=](ScriptedDriver& d, const Bytes&) { d.Arrive(bytes, after, gap); });
    }
    // The number of purges the driver has recorded so far, used to compare counts before and after
    // a request.
    size_t Purges() { return driver().Count(Op::kPurge); }
};

// Only the first request since load purges; the second count stays at one.
TEST_F(Exchange, FirstRequestPurgesThenNot) {
    driver().AnswerAll();
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    EXPECT_EQ(Purges(), 1u);
    EXPECT_EQ(driver().Ops()[2], Op::kPurge);  // ListCount, Open, Purge, Write
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    EXPECT_EQ(Purges(), 1u);
}

// The frame itself is well formed, so the failure is a device mismatch (-6) and not a frame error,
// and no data is returned.
TEST_F(Exchange, ZeroLengthBodyIsAMismatch) {
    ReplyWith({0x7E, 0x58, 0x00, 0x00, 0xE7});
    const CommandResult r = RunCommand({0x01});
    EXPECT_EQ(r.result, -6);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(LastError(), Text("DEVICE.ERROR_MISMATCH", "QIO_Command"));
}

TEST_F(Exchange, EchoWithoutStatusIsAMismatch) {
    ReplyWith(Frame(0x58, {0x01}));
    EXPECT_EQ(RunCommand({0x01}).result, -6);
    EXPECT_EQ(LastError(), Text("DEVICE.ERROR_MISMATCH", "QIO_Command"));
}

// A reply answering another command is a device mismatch, and unlike a wrong frame type it leaves
// no purge pending.
TEST_F(Exchange, WrongEchoIsAMismatchWithoutPurge) {
    ReplyWith(ReplyFrame(0x02, 0));
    EXPECT_EQ(RunCommand({0x01}).result, -6);
    EXPECT_FALSE(qelio::frame::PurgePending());
}

// The noise holds the end marker and type byte, but neither counts until a start marker is seen.
TEST_F(Exchange, NoiseBeforeTheStartMarkerIsSkipped) {
    Bytes noise{0x00, 0xE7, 0x58, 0xFF, 0x13};
    Bytes reply = ReplyFrame(0x01, 0, {0x7E, 0xE7});
    noise.insert(noise.end(), reply.begin(), reply.end());
    ReplyWith(noise);
    const CommandResult r = RunCommand({0x01});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.data, (Bytes{0x7E, 0xE7}));  // markers inside the length are data
}

// A bad end marker is a frame-format error (-100) that does not ask for a purge.
TEST_F(Exchange, WrongEndMarker) {
    ReplyWith(Frame(0x58, {0x01, 0x00}, 0x00));
    EXPECT_EQ(RunCommand({0x01}).result, -100);
    EXPECT_EQ(LastError(), Text("FRAME.ERROR_FRAMEFORMAT", "QIO_Command"));
    EXPECT_FALSE(qelio::frame::PurgePending());
}

// The first command takes the first-request purge, so the purge count checked at the end is only
// about what follows the length error.
TEST_F(Exchange, StopAfterLengthBytesIsAReplyLengthAfterOneWait) {
    driver().AnswerAll();
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    // The length says five body bytes but none follow, so the parser expires after one per-byte
    // wait with a length error (-4).
    ReplyWith({0x7E, 0x58, 0x05, 0x00});
    const auto t0 = clock().Now();
    EXPECT_EQ(RunCommand({0x01}).result, -4);
    const auto waited = clock().Now() - t0;
    EXPECT_EQ(LastError(), Text("FRAME.ERROR_REPLYLENGTH", "QIO_Command"));
    // The one-byte request gives 16384 + 81 ticks; the 2 ms allowance covers the part below one
    // tick.
    const auto w = TicksToDuration(16384 + 1 * 16384 / 200);
    EXPECT_GE(waited, w);
    EXPECT_LT(waited, w + milliseconds(2));
    EXPECT_FALSE(qelio::frame::PurgePending());
    driver().AnswerAll();
    const size_t purges = Purges();
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    EXPECT_EQ(Purges(), purges);  // the next request does not purge
}

// After the warm-up command, dropping the responder leaves the request unanswered.
TEST_F(Exchange, NoReplyIsATimeoutAfterOneWaitAndThePurgeComesBack) {
    driver().AnswerAll();
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    driver().SetResponder(nullptr);
    const auto t0 = clock().Now();
    const CommandResult r = RunCommand({0x01, 2, 3});
    const auto waited = clock().Now() - t0;
    EXPECT_EQ(r.result, -3);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(LastError(), Text("FRAME.ERROR_TIMEOUT", "QIO_Command"));
    // A three-byte request adds 3*16384/200 = 245 ticks to the wait.
    const auto w = TicksToDuration(16384 + 3 * 16384 / 200);
    EXPECT_GE(waited, w);
    EXPECT_LT(waited, w + milliseconds(2));
    // A timeout leaves the purge pending, and the next request takes it just before its own write.
    EXPECT_TRUE(qelio::frame::PurgePending());
    driver().AnswerAll();
    const size_t purges = Purges();
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    EXPECT_EQ(Purges(), purges + 1);
    const auto ops = driver().Ops();
    // The purge comes before the write of the next request.
    size_t lastPurge = 0, lastWrite = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i] == Op::kPurge) lastPurge = i;
        if (ops[i] == Op::kWrite) lastWrite = i;
    }
    EXPECT_EQ(lastPurge + 1, lastWrite);
}

// Waiting out the timeout is a wait on the port (the driver's read with the whole
// milliseconds of the per-byte wait, the clock the rest), not polling.
TEST_F(Exchange, WaitingOutTheTimeoutWaitsOnThePort) {
    const int64_t sleeps0 = clock().Sleeps();
    const size_t polls0 = driver().Count(Op::kQueueLength);
    const size_t reads0 = driver().Count(Op::kRead);
    // With no responder the request times out, and the counts show a few reads and clock sleeps
    // instead of a loop of queue polls.
    EXPECT_EQ(RunCommand({0x01}).result, -3);
    EXPECT_LE(clock().Sleeps() - sleeps0, 2);
    EXPECT_LE(driver().Count(Op::kQueueLength) - polls0, 3u);
    EXPECT_LE(driver().Count(Op::kRead) - reads0, 2u);
    // The driver's read timeout is the last one set; both values are in whole milliseconds.
    EXPECT_EQ(driver().Timeouts().back(), (std::pair<uint32_t, uint32_t>{1004, 1000}));
}

// A reply that comes late is taken the moment each byte comes: the call ends when the
// last byte arrives, whatever the gaps.
TEST_F(Exchange, ALateReplyIsTakenWhenItComes) {
    struct Case {
        Duration first, gap;
    };
    // The cases cover a sub-millisecond first byte, small gaps, gaps longer than a millisecond,
    // and a first byte arriving at 1004 ms, just inside the wait.
    const Case cases[] = {
        {std::chrono::microseconds(700), Duration::zero()},
        {milliseconds(1), std::chrono::microseconds(30)},
        {std::chrono::microseconds(1), milliseconds(3)},
        {milliseconds(1004), Duration::zero()},  // in the wait's last millisecond
    };
    for (const Case& c : cases) {
        const Bytes reply = ReplyFrame(0x01, 0);
        ReplyWith(reply, c.first, c.gap);
        const auto t0 = clock().Now();
        EXPECT_EQ(RunCommand({0x01}).result, 0);
        // The time taken must equal the arrival time of the last byte exactly, so no extra sleep
        // or poll step may be added after it.
        EXPECT_EQ(clock().Now() - t0, c.first + c.gap * static_cast<int64_t>(reply.size() - 1))
            << c.first.count();
    }
}

// The warm-up command takes the first-request purge, so a pending purge afterwards comes only from
// the bad frame.
TEST_F(Exchange, WrongFrameTypeIsAFrameMismatchAndPurges) {
    driver().AnswerAll();
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    // 0x57 is not the reply type 0x58, so this is a frame mismatch (-100) that sets a purge.
    ReplyWith(Frame(0x57, {0x01, 0x00}));
    EXPECT_EQ(RunCommand({0x01}).result, -100);
    EXPECT_EQ(LastError(), Text("FRAME.ERROR_MISMATCH", "QIO_Command"));
    EXPECT_TRUE(qelio::frame::PurgePending());
}

// An eleven-byte request with code 0x28 waits 18923 ticks per byte, which matches
// PerByteWait(18022, 11) above.
TEST_F(Exchange, InputCommandWaits1155Seconds) {
    Bytes req(11, 0);
    req[0] = 0x28;
    const auto w = TicksToDuration(18923);
    ReplyWith(ReplyFrame(0x28, 0, {1, 2}), w, w);  // every gap exactly the wait
    CommandResult r = RunCommand(req);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.data, (Bytes{1, 2}));
    // Every gap is one microsecond over the wait, and the first byte arrives in time, so the reply
    // stops after one byte.
    ReplyWith(ReplyFrame(0x28, 0, {1, 2}), w, w + nanoseconds(1000));
    r = RunCommand(req);
    EXPECT_EQ(r.result, -4);  // the first byte came in time, the second too late
}

// justOver is 50 ms past the one-byte wait for other codes, so code 0x27 times out while 0x28,
// with its longer wait, gets the same reply in time.
TEST_F(Exchange, InputCommandWaitIgnoresOtherCodes) {
    const auto justOver = TicksToDuration(16384 + 16384 / 200) + milliseconds(50);
    ReplyWith(ReplyFrame(0x27, 0), justOver);
    EXPECT_EQ(RunCommand({0x27}).result, -3);
    clock().Advance(std::chrono::seconds(1));  // the late reply arrives; the purge takes it
    ReplyWith(ReplyFrame(0x28, 0), justOver);
    EXPECT_EQ(RunCommand({0x28}).result, 0);
}

// Each 900 ms gap is inside the wait, and the wait starts again with each byte, so a reply lasting
// over 20 s still succeeds.
TEST_F(Exchange, PerByteWaitRestartsAfterEveryByte) {
    ReplyWith(ReplyFrame(0x01, 0, Bytes(20, 9)), milliseconds(900), milliseconds(900));
    const auto t0 = clock().Now();
    const CommandResult r = RunCommand({0x01});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.length, 20);
    EXPECT_GT(clock().Now() - t0, std::chrono::seconds(20));
}

// Two frames arrive together; the parser stops at the first end marker and leaves the second frame
// queued in the driver.
TEST_F(Exchange, BytesAfterTheEndMarkerAreReadByTheNextExchange) {
    Bytes first = ReplyFrame(0x01, 0);
    Bytes stray = ReplyFrame(0x02, 5, {0x44});
    first.insert(first.end(), stray.begin(), stray.end());
    ReplyWith(first);
    EXPECT_EQ(RunCommand({0x01}).result, 0);
    EXPECT_EQ(driver().Pending(), stray.size());
    driver().SetResponder(nullptr);
    // The result is the stray frame's status 5, and its body becomes the data.
    const CommandResult r = RunCommand({0x02});  // no purge: the stray frame answers
    EXPECT_EQ(r.result, 5);
    EXPECT_EQ(r.data, (Bytes{0x44}));
}

// The start and end markers fill the 1000-byte body but are all taken as data, because only the
// declared length ends the body.
TEST_F(Exchange, OversizeReplyIsALengthErrorAndDrained) {
    Bytes body(1000, 0x7E);
    body[0] = 0x01;
    ReplyWith(Frame(0x58, body));
    EXPECT_EQ(RunCommand({0x01}).result, -4);
    EXPECT_EQ(LastError(), Text("FRAME.ERROR_REPLYLENGTH", "QIO_Command"));
    // Draining reads the whole oversize frame, so nothing is left to spoil the next exchange, and
    // that exchange returns status 3.
    EXPECT_EQ(driver().Pending(), 0u);
    driver().AnswerAll(3);
    EXPECT_EQ(RunCommand({0x01}).result, 3);
}

TEST_F(Exchange, FullBufferReplyIsAConstraint) {
    // 599 body bytes fill the buffer exactly; after the code, 598 > 528 bytes.
    Bytes body(599, 0x01);
    ReplyWith(Frame(0x58, body));
    // A reply that fits the frame buffer can still exceed what the command result carries; that is
    // reported as -11.
    EXPECT_EQ(RunCommand({0x01}).result, -11);
}

// The scripted read at position 2 returns no bytes, and the exchange keeps waiting instead of
// failing or stopping.
TEST_F(Exchange, EmptyReadIsNotUsed) {
    driver().AnswerAll(0, {0x31});
    driver().EmptyReadAt(2);
    const CommandResult r = RunCommand({0x01});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.data, (Bytes{0x31}));
}

// The reply is due in 500 ms, but the failed wait ends the call within a millisecond with -1.
TEST_F(Exchange, PortFailureDuringCollectionEndsAtOnce) {
    ReplyWith(ReplyFrame(0x01, 0), milliseconds(500));
    driver().StatusAt(Op::kRead, 0, 4);  // the wait on the port fails
    const auto t0 = clock().Now();
    EXPECT_EQ(RunCommand({0x01}).result, -1);
    EXPECT_LT(clock().Now() - t0, milliseconds(1));
    EXPECT_EQ(LastError(), Text("USB_IO.ERROR_PORTDATAIO", "QIO_Command"));
}

TEST_F(Exchange, LongRequestLengthField) {
    driver().AnswerAll();
    Bytes req(300, 0x05);
    EXPECT_EQ(RunCommand(req).result, 0);
    const Bytes w = driver().Writes().back();
    EXPECT_EQ(w.size(), 305u);
    // 300 = 1*256 + 44, so the request's length bytes are written low byte first.
    EXPECT_EQ(w[2], 44);
    EXPECT_EQ(w[3], 1);
}

// 65535 is the largest two-byte length, so 65536 is refused with -11, length is set to 0, and
// nothing is written.
TEST_F(Exchange, RequestAbove65535BytesIsRefused) {
    driver().AnswerAll();
    std::vector<uint8_t> buffer(70000, 1);
    int32_t length = 65536;
    EXPECT_EQ(QIO_Command(buffer.data(), &length), -11);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(driver().Count(Op::kWrite), 0u);
}

// A length no frame can carry is refused before the caller's buffer is read: a usual
// command buffer with a wild length is not read past its end (the sanitizer build
// would catch it).
TEST_F(Exchange, AWildLengthIsRefusedWithoutReadingTheBuffer) {
    driver().AnswerAll();
    // 65536, 1 << 20 and INT32_MAX all exceed any frame, and each is refused while the buffer
    // holds only QIO_COMMAND_BUFFER bytes.
    for (int32_t wild : {65536, 1 << 20, INT32_MAX}) {
        SCOPED_TRACE(wild);
        std::vector<uint8_t> buffer(QIO_COMMAND_BUFFER, 1);
        int32_t length = wild;
        EXPECT_EQ(QIO_Command(buffer.data(), &length), -11);
        EXPECT_EQ(length, 0);
    }
    EXPECT_EQ(driver().Count(Op::kWrite), 0u);
}

// DeviceCommand returns bytes, unlike QIO_Command's status, and reports a failure by throwing
// qelio::Failure, as the empty request shows.
TEST_F(Exchange, DeviceCommandForTheFirmware) {
    driver().AnswerAll(10);
    const Bytes r = qelio::DeviceCommand({0x41, 1, 2}, qelio::kWaitFirmwareRecord);
    EXPECT_EQ(r, (Bytes{10}));
    EXPECT_THROW(qelio::DeviceCommand({}, 100), qelio::Failure);
}

}  // namespace
}  // namespace qeltest
