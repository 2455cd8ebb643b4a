/*
 * Reads a server's reply to an update request. The header is split at its first blank CRLF line
 * and the status is taken from the first line. The body is then found by chunked coding, by
 * Content-Length, or by the server closing, and is finally read as '&'-separated key=value pairs.
 * UpdateReplyComplete tells a reader whether enough bytes have arrived, and ParseUpdateReply gives
 * the outcome. Both look only at the first kUpdateReplyBlock bytes.
 */
#include "core/UpdateReply.h"

#include "core/Text.h"

#include <optional>

namespace qel {
namespace {

const QByteArray kCrLf("\r\n");
constexpr int kMaxKeyLength = 64;
// A chunk size of more hex digits than this would not fit in the block anyway.
constexpr int kMaxChunkDigits = 8;

// Only spaces count as blank, so an empty line is blank but a tab is not.
bool IsBlank(QByteArrayView line) {
    for (char c : line) {
        if (c != ' ') return false;
    }
    return true;
}

// Where the header ends: the lines before the first CRLF-terminated line that is
// empty after trimming spaces, and the offset of the body after it.
struct Header {
    QStringList lines;  // trimmed
    qsizetype bodyStart = -1;
};

// Returns nullopt while no blank CRLF-terminated line has arrived. lines[0] is the status line,
// which is why HeaderValue starts at 1.
std::optional<Header> SplitHeader(QByteArrayView text) {
    Header header;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(kCrLf, start);
        if (end < 0) return std::nullopt;
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + kCrLf.size();
        if (IsBlank(line)) break;
        header.lines.append(QString::fromLatin1(line).trimmed());
    }
    header.bodyStart = start;
    return header;
}

// The second space-separated field: "HTTP/1.1 200 OK" gives "200". A doubled space makes field 2
// empty, which reads as no status.
QString StatusOf(const QString& firstLine) {
    return Field(firstLine, 2, QLatin1Char(' ')).trimmed();
}

// The value of the first header field `name` (without the status line), if any.
std::optional<QString> HeaderValue(const QStringList& lines, QLatin1StringView name) {
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

struct Body {
    enum class State { Complete, Incomplete, Broken };
    State state = State::Incomplete;
    QByteArray bytes;
    QString problem;
};

Body Broken(const QString& problem) {
    return {Body::State::Broken, {}, problem};
}

Body Incomplete() {
    return {Body::State::Incomplete, {}, QStringLiteral("the reply is incomplete")};
}

// Each chunk is a hex size line, with anything after ';' ignored, then that many bytes and a CRLF.
// "5\r\nhello\r\n0\r\n" gives "hello" and Complete. A size line longer than kMaxChunkDigits leaves
// ok false, so the chunk reads as broken. Nothing after the zero-size line is read.
Body Dechunk(QByteArrayView raw) {
    Body body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = raw.indexOf(kCrLf, at);
        if (end < 0) return Incomplete();
        QByteArrayView sizeText = raw.sliced(at, end - at);
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText = sizeText.first(semicolon);
        sizeText = sizeText.trimmed();
        bool ok = false;
        const qsizetype size =
            sizeText.size() <= kMaxChunkDigits ? sizeText.toLongLong(&ok, 16) : 0;
        if (!ok || size < 0) return Broken(QStringLiteral("a chunk of the reply is broken"));
        at = end + kCrLf.size();
        if (size == 0) {
            body.state = Body::State::Complete;
            return body;
        }
        // The chunk's bytes and its closing CRLF must all have arrived.
        if (raw.size() - at < size + kCrLf.size()) return Incomplete();
        if (raw.sliced(at + size, kCrLf.size()) != kCrLf)
            return Broken(QStringLiteral("a chunk of the reply is broken"));
        body.bytes.append(raw.sliced(at, size));
        at += size + kCrLf.size();
    }
}

// Chunked coding wins over Content-Length. Without either, the body is complete only once the
// server has closed.
Body BodyOf(const Header& header, QByteArrayView text, bool serverClosed) {
    const QByteArrayView raw = text.sliced(header.bodyStart);
    if (const auto coding = HeaderValue(header.lines, QLatin1StringView("Transfer-Encoding"))) {
        if (coding->contains(QLatin1StringView("chunked"), Qt::CaseInsensitive))
            return Dechunk(raw);
    }
    if (const auto length = HeaderValue(header.lines, QLatin1StringView("Content-Length"))) {
        bool ok = false;
        const qlonglong n = length->toLongLong(&ok);
        // The leading '+' is checked separately because toLongLong accepts it.
        if (!ok || n < 0 || length->startsWith(QLatin1Char('+')))
            return Broken(QStringLiteral("the reply's length is not a number"));
        // Bytes beyond the declared length are ignored.
        if (n > raw.size()) return Incomplete();
        return {Body::State::Complete, raw.first(n).toByteArray(), {}};
    }
    if (!serverClosed) return Incomplete();
    return {Body::State::Complete, raw.toByteArray(), {}};
}

bool HasControl(const QString& text) {
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control) return true;
    }
    return false;
}

// False when the body holds more parts than a reply may.
bool ReadPairs(const QByteArray& bytes, UpdateReply& reply) {
    QString body;
    for (const QString& line : QString::fromLatin1(bytes).split(QLatin1StringView("\r\n"))) {
        body += line.trimmed();
    }
    QStringList parts;
    for (const QString& piece : body.split(QLatin1Char('&'))) {
        const QString part = piece.trimmed();
        if (part.isEmpty()) continue;  // "a=1&&b=2" or a trailing "&": nothing there
        parts.append(part);
    }
    if (parts.size() > kUpdateReplyMaxParts) return false;
    for (const QString& part : parts) {
        if (!part.contains(QLatin1Char('='))) {
            reply.skipped.append(part);
            continue;
        }
        const QString key = Field(part, 1, QLatin1Char('=')).trimmed();
        const QString value = Field(part, 2, QLatin1Char('=')).trimmed();
        if (!IsUpdateKey(key) || HasControl(value)) {
            reply.skipped.append(part);
            continue;
        }
        reply.pairs.push_back({key, value});
    }
    return true;
}

}  // namespace

// Accepts 1 to 64 ASCII letters, digits, '_', '-' or '.'.
bool IsUpdateKey(const QString& key) {
    if (key.isEmpty() || key.size() > kMaxKeyLength) return false;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                             (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.';
        if (!allowed) return false;
    }
    return true;
}

bool UpdateReplyComplete(const QByteArray& received) {
    const QByteArrayView text =
        QByteArrayView(received).first(std::min<qsizetype>(received.size(), kUpdateReplyBlock));
    const auto header = SplitHeader(text);
    if (!header) return false;
    // A non-200 reply is complete once its header has ended; its body is not waited for.
    if (header->lines.isEmpty() || StatusOf(header->lines.front()) != QLatin1StringView("200"))
        return true;
    // Passes false for the close, so a reply with neither length nor chunking never reads as
    // complete here.
    return BodyOf(*header, text, false).state != Body::State::Incomplete;
}

UpdateReply ParseUpdateReply(const QByteArray& block, bool serverClosed) {
    UpdateReply reply;
    const QByteArrayView text =
        QByteArrayView(block).first(std::min<qsizetype>(block.size(), kUpdateReplyBlock));
    const qsizetype firstEnd = text.indexOf(kCrLf);
    const QString firstLine =
        QString::fromLatin1(firstEnd < 0 ? text : text.first(firstEnd)).trimmed();
    // The status is read before the header is split, so a non-200 reply is a ServerError even when
    // the rest is missing.
    reply.status = StatusOf(firstLine);
    if (reply.status.isEmpty()) {
        reply.problem = QStringLiteral("the server sent no status code");
        return reply;
    }
    if (reply.status != QLatin1StringView("200")) {
        reply.outcome = UpdateReply::Outcome::ServerError;
        return reply;
    }
    const auto header = SplitHeader(text);
    if (!header) {
        reply.problem = block.size() > kUpdateReplyBlock
                            ? QStringLiteral("the reply is too long")
                            : QStringLiteral("the reply is incomplete");
        return reply;
    }
    // A close counts only when the whole block fits; otherwise cut-off text would pass as a
    // complete body.
    const Body body = BodyOf(*header, text, serverClosed && block.size() <= kUpdateReplyBlock);
    if (body.state != Body::State::Complete) {
        reply.problem = body.state == Body::State::Incomplete && block.size() > kUpdateReplyBlock
                            ? QStringLiteral("the reply is too long")
                            : body.problem;
        return reply;
    }
    if (!ReadPairs(body.bytes, reply)) {
        reply.problem = QStringLiteral("the reply holds too many values");
        return reply;
    }
    reply.outcome = UpdateReply::Outcome::Ok;
    return reply;
}

}  // namespace qel
