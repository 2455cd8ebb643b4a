/*
 * These tests pin down how the update reply is read. ParseUpdateReply takes the raw bytes of an
 * HTTP reply and whether the server has closed the connection. It gives back an outcome, the
 * status text, the stored key/value pairs in body order, the parts it skipped and a problem
 * message. IsUpdateKey decides which keys may be stored, and UpdateReplyComplete says whether the
 * bytes received so far are enough to decide. Most cases are tables of rows, and each failure
 * message carries the row's label so the failing row can be found.
 */
#include "core/UpdateReply.h"
#include "support/GTestQt.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qel {
namespace {

using Outcome = UpdateReply::Outcome;
using Pairs = std::vector<std::pair<QString, QString>>;

// Copies the reply's pairs into plain std::pair values, in order, so EXPECT_EQ can compare them
// with the literal tables and print them on a mismatch.
Pairs PairsOf(const UpdateReply& reply) {
    Pairs pairs;
    for (const UpdatePair& p : reply.pairs)
        pairs.emplace_back(p.key, p.value);
    return pairs;
}

// Each header passed in must end with its own CRLF; the CRLF added here is the blank line that
// ends the header. For example, Ok("", "x") gives "HTTP/1.1 200 OK\r\n\r\nx".
QByteArray Ok(const QByteArray& headers, const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body;
}

// Worked lengths in the rows: Content-Length 15 is exactly "Software=1.0.72", so "GARBAGE" is cut
// off. In the chunked row, hex 10 (16) covers "Software=1.0.72&" and e (14) covers
// "Firmware=0.3.0", and the ";name=x" after a size is passed over.
TEST(UpdateReplyTest, Replies) {
    const QString software = QStringLiteral("Software");
    const QString firmware = QStringLiteral("Firmware");
    struct Row {
        const char* what;
        QByteArray reply;
        // A body with neither a length nor chunking is complete only once the server has closed;
        // compare "body up to the close" with "no length and no close".
        bool serverClosed;
        Outcome outcome;
        QString status;
        Pairs pairs;
        // Rows that end Ok leave this unset and so expect the reply to carry no problem text.
        const char* problem = "";
    };
    // Failures split two ways. A status that is present but not 200 gives ServerError and keeps
    // the status text, even "abc". A missing status, a truncated or malformed framing, or a bad
    // length gives Unreadable with no pairs. A nine-digit chunk size is refused even when its
    // value is 1.
    const Row rows[] = {
        {"body with its length",
         Ok("Content-Type: text/plain\r\nContent-Length: 32\r\n",
            "Software=1.0.72&Firmware=0.3.012"),
         false,
         Outcome::Ok,
         "200",
         {{software, "1.0.72"}, {firmware, "0.3.012"}}},
        {"body up to the close",
         Ok("", "Software=1.0.72"),
         true,
         Outcome::Ok,
         "200",
         {{software, "1.0.72"}}},
        {"body lines are trimmed and joined",
         Ok("", "  Software=1.0.72\r\n\r\n  &Firmware = 2 \r\n"),
         true,
         Outcome::Ok,
         "200",
         {{software, "1.0.72"}, {firmware, "2"}}},
        {"the length cuts what follows",
         Ok("Content-Length: 15\r\n", "Software=1.0.72GARBAGE"),
         false,
         Outcome::Ok,
         "200",
         {{software, "1.0.72"}}},
        {"header lines are trimmed, blank means spaces only",
         "HTTP/1.1 200 OK \r\n  Content-Length: 10  \r\n   \r\nSoftware=2",
         false,
         Outcome::Ok,
         "200",
         {{software, "2"}}},
        {"empty body", Ok("Content-Length: 0\r\n", ""), false, Outcome::Ok, "200", {}},
        {"a second '=' ends the value",
         Ok("", "Software=1.0=72"),
         true,
         Outcome::Ok,
         "200",
         {{software, "1.0"}}},
        {"chunked",
         Ok("Transfer-Encoding: chunked\r\n",
            "10\r\nSoftware=1.0.72&\r\ne;name=x\r\nFirmware=0.3.0\r\n0\r\n\r\n"),
         false,
         Outcome::Ok,
         "200",
         {{software, "1.0.72"}, {firmware, "0.3.0"}}},
        {"404",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
         false,
         Outcome::ServerError,
         "404",
         {}},
        {"404 status line alone", "HTTP/1.1 404", true, Outcome::ServerError, "404", {}},
        {"status that is no number", "HTTP/1.1 abc\r\n\r\n", true, Outcome::ServerError, "abc", {}},
        {"no second field",
         "HTTP/1.1\r\n\r\nSoftware=9.9.9",
         true,
         Outcome::Unreadable,
         "",
         {},
         "the server sent no status code"},
        {"two spaces: the second field is empty",
         "HTTP/1.1  200 OK\r\n\r\nSoftware=9.9.9",
         true,
         Outcome::Unreadable,
         "",
         {},
         "the server sent no status code"},
        {"nothing at all", "", true, Outcome::Unreadable, "", {}, "the server sent no status code"},
        {"header never ends",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n",
         true,
         Outcome::Unreadable,
         "200",
         {},
         "the reply is incomplete"},
        {"line ends without CR",
         "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc",
         true,
         Outcome::Unreadable,
         "200",
         {},
         "the reply is incomplete"},
        {"shorter than its length",
         Ok("Content-Length: 40\r\n", "Software=9.9.9"),
         true,
         Outcome::Unreadable,
         "200",
         {},
         "the reply is incomplete"},
        {"length that is no number",
         Ok("Content-Length: many\r\n", "Software=9.9.9"),
         true,
         Outcome::Unreadable,
         "200",
         {},
         "the reply's length is not a number"},
        {"negative length",
         Ok("Content-Length: -1\r\n", "Software=9.9.9"),
         true,
         Outcome::Unreadable,
         "200",
         {},
         "the reply's length is not a number"},
        {"no length and no close",
         Ok("", "Software=9.9.9"),
         false,
         Outcome::Unreadable,
         "200",
         {},
         "the reply is incomplete"},
        {"chunk size that is no number",
         Ok("Transfer-Encoding: chunked\r\n", "zz\r\nSoftware=9.9.9\r\n0\r\n\r\n"),
         true,
         Outcome::Unreadable,
         "200",
         {},
         "a chunk of the reply is broken"},
        {"chunk longer than it says",
         Ok("Transfer-Encoding: chunked\r\n", "2\r\nSoftware=9.9.9\r\n0\r\n\r\n"),
         true,
         Outcome::Unreadable,
         "200",
         {},
         "a chunk of the reply is broken"},
        {"chunk size of too many digits",
         Ok("Transfer-Encoding: chunked\r\n", "000000001\r\nS\r\n0\r\n\r\n"),
         true,
         Outcome::Unreadable,
         "200",
         {},
         "a chunk of the reply is broken"},
        {"chunks without the last one",
         Ok("Transfer-Encoding: chunked\r\n", "e\r\nSoftware=9.9.9\r\n"),
         true,
         Outcome::Unreadable,
         "200",
         {},
         "the reply is incomplete"},
    };
    // Every row checks all four results, so a reply that happens to get the right outcome with the
    // wrong status or pairs still fails.
    for (const Row& row : rows) {
        const UpdateReply reply = ParseUpdateReply(row.reply, row.serverClosed);
        EXPECT_EQ(reply.outcome, row.outcome) << row.what;
        EXPECT_EQ(reply.status, row.status) << row.what;
        EXPECT_EQ(PairsOf(reply), row.pairs) << row.what;
        // The row's problem is a Latin-1 C string, so it is turned into a QString before the
        // comparison.
        EXPECT_EQ(reply.problem, QString::fromLatin1(row.problem)) << row.what;
    }
}

// Unstorable parts are dropped one at a time and recorded in skipped, in body order, while the
// good parts around them are still kept. Empty parts, from "&&" or a trailing "&", are dropped
// without being recorded.
TEST(UpdateReplyTest, PartsThatCannotBeStoredAreLeftOutOneByOne) {
    // The parts refused here have no '=', an empty key, a space, a path separator or "..", or a
    // control byte in the key or in the value.
    const QByteArray body =
        "novalue&&=x&a b=1&../Evil=1&Evil/x=2&Evil\\x=2&Soft\x01ware=1&"
        "Software=1.0.72&Note=\x07&Firmware=0.3.012&";
    const UpdateReply reply = ParseUpdateReply(Ok("", body), true);
    EXPECT_EQ(reply.outcome, Outcome::Ok);
    EXPECT_EQ(PairsOf(reply), (Pairs{{"Software", "1.0.72"}, {"Firmware", "0.3.012"}}));
    EXPECT_EQ(reply.skipped, (QStringList{"novalue", "=x", "a b=1", "../Evil=1", "Evil/x=2",
                                          "Evil\\x=2", QString::fromLatin1("Soft\x01ware=1"),
                                          QString::fromLatin1("Note=\x07")}));
}

// The accepted keys use letters, digits, '_', '-' and '.'. A key of 64 characters passes and one
// of 65 fails. Empty keys, whitespace, '=', ';', brackets, path separators and non-ASCII letters
// all fail.
TEST(UpdateReplyTest, Keys) {
    EXPECT_TRUE(IsUpdateKey("Software"));
    EXPECT_TRUE(IsUpdateKey("Model_2-Firmware.x"));
    EXPECT_TRUE(IsUpdateKey(QString(64, QLatin1Char('k'))));
    for (const QString& bad :
         {QString(), QString(65, QLatin1Char('k')), QStringLiteral("a b"), QStringLiteral("a/b"),
          QStringLiteral("a\\b"), QStringLiteral("a\tb"), QStringLiteral("a=b"),
          QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("a;b"), QStringLiteral("[General]")}) {
        EXPECT_FALSE(IsUpdateKey(bad)) << bad.toStdString();
    }
}

// Every part may become a stored value: a body of more parts than the server ever
// sends is refused whole, whatever the parts are; empty parts do not count.
TEST(UpdateReplyTest, ABodyOfTooManyPartsIsRefused) {
    // Builds a body that starts with "&&" and puts "&&" after every part, so empty parts surround
    // each counted one. For example, body(2, "Key") is "&&Key0=1&&Key1=1&&", which holds 2 counted
    // parts and the empty ones are not counted.
    const auto body = [](int parts, const QByteArray& part) {
        QByteArray text = "&&";
        for (int i = 0; i < parts; ++i)
            text += part + QByteArray::number(i) + "=1&&";
        return text;
    };
    const struct {
        int parts;
        QByteArray part;
        bool refused;
    } rows[] = {
        {kUpdateReplyMaxParts, "Key", false},
        {kUpdateReplyMaxParts + 1, "Key", true},
        {kUpdateReplyMaxParts + 1, "bad/", true},  // none storable: refused all the same
        {200, "K", true},
    };
    for (const auto& row : rows) {
        const UpdateReply reply = ParseUpdateReply(Ok("", body(row.parts, row.part)), true);
        // The limit counts parts before any is checked for storing, so kUpdateReplyMaxParts + 1
        // parts of "bad/" are refused as a whole, just like storable ones.
        EXPECT_EQ(reply.outcome, row.refused ? Outcome::Unreadable : Outcome::Ok) << row.parts;
        if (row.refused) {
            EXPECT_EQ(reply.problem, QStringLiteral("the reply holds too many values"));
            EXPECT_TRUE(reply.pairs.empty());
        } else {
            EXPECT_EQ(reply.pairs.size(), size_t(row.parts));
        }
    }
}

// kUpdateReplyBlock bounds how many bytes are ever looked at; a reply that needs more than that to
// be read whole is refused as too long.
TEST(UpdateReplyTest, OnlyTheFirstBlockIsRead) {
    // A long body without a length: more than the block holds cannot be read whole.
    const QByteArray head = Ok("", "Software=1.0.72&Pad=");
    // Without a length, the body runs to the end, which lies head.size() bytes past the block.
    QByteArray huge = head + QByteArray(kUpdateReplyBlock, 'x');
    UpdateReply reply = ParseUpdateReply(huge, true);
    EXPECT_EQ(reply.outcome, Outcome::Unreadable);
    EXPECT_EQ(reply.problem, QStringLiteral("the reply is too long"));
    EXPECT_TRUE(reply.pairs.empty());

    // Exactly the block, closed by the server: read whole.
    QByteArray exact = head + QByteArray(kUpdateReplyBlock - head.size(), 'x');
    // Here head plus the padding fills exactly kUpdateReplyBlock bytes, so the whole reply fits.
    reply = ParseUpdateReply(exact, true);
    EXPECT_EQ(reply.outcome, Outcome::Ok);
    ASSERT_EQ(reply.pairs.size(), 2u);
    // The Pad value is the run of 'x' alone, because head ends with "Pad=".
    EXPECT_EQ(reply.pairs[1].value.size(), kUpdateReplyBlock - head.size());

    // A header that does not end within the block.
    QByteArray longHeader = "HTTP/1.1 200 OK\r\nX: " + QByteArray(3000, 'h') + "\r\n\r\nSoftware=2";
    // The blank line that ends the header lies beyond the block, so the header is refused even
    // though a body follows.
    reply = ParseUpdateReply(longHeader, true);
    EXPECT_EQ(reply.problem, QStringLiteral("the reply is too long"));

    // A body with its length inside the block is read, whatever follows the block.
    QByteArray withLength =
        Ok("Content-Length: 15\r\n", "Software=1.0.72") + QByteArray(kUpdateReplyBlock * 2, 'z');
    // The 15-byte length ends the body inside the block, so the 'z' bytes past it are never read,
    // even with the connection still open.
    reply = ParseUpdateReply(withLength, false);
    EXPECT_EQ(reply.outcome, Outcome::Ok);
    EXPECT_EQ(PairsOf(reply), (Pairs{{"Software", "1.0.72"}}));

    // A length that reaches past the block.
    QByteArray pastTheBlock = Ok("Content-Length: 5000\r\n", "Software=1.0.72&P=") +
                              QByteArray(kUpdateReplyBlock * 2, 'z');
    // The bytes are all present, but a length of 5000 would need more than the block, so the reply
    // is refused.
    reply = ParseUpdateReply(pastTheBlock, false);
    EXPECT_EQ(reply.problem, QStringLiteral("the reply is too long"));
}

// A reply counts as complete once more bytes could not change the verdict. That includes replies
// already known to be bad, such as a length or chunk size that is not a number or a missing
// status. A body ended only by the close never counts as complete from its bytes alone, and a
// chunked body counts once the "0\r\n" chunk has arrived.
TEST(UpdateReplyTest, WhenTheReplyIsComplete) {
    struct Row {
        QByteArray received;
        bool complete;
    };
    const Row rows[] = {
        {"", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", false},
        {"HTTP/1.1 404 Not Found\r\n\r\n", true},
        {"HTTP/1.1\r\n\r\n", true},
        {Ok("Content-Length: 5\r\n", "abc"), false},
        {Ok("Content-Length: 5\r\n", "abcde"), true},
        {Ok("Content-Length: x\r\n", ""), true},
        {Ok("", "Software=1"), false},
        {Ok("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n"), false},
        {Ok("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n0\r\n"), true},
        {Ok("Transfer-Encoding: chunked\r\n", "q\r\n"), true},
    };
    for (const Row& row : rows) {
        // The received bytes are printed with a failure, since these rows carry no label.
        EXPECT_EQ(UpdateReplyComplete(row.received), row.complete) << row.received.toStdString();
    }
}

}  // namespace
}  // namespace qel
