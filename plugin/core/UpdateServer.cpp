/*
 * Finds the update server address and turns it into the host and port for a request. The text
 * comes from the environment variable when that is not blank, else from the stored setting with
 * the web pages' host as default; ParseServerAddress splits it and HostLine writes it back.
 */
#include "core/UpdateServer.h"

#include "core/AUF_Registry.h"
#include "core/ErrTrap.h"
#include "core/Text.h"
#include "core/WebPages.h"

namespace qel {
namespace {

// Only empty text, white space, control characters, "/" and "@" are refused; the name is not
// checked any further.
bool IsHostName(const QString& host) {
    if (host.isEmpty()) return false;
    for (QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('/') ||
            c == QLatin1Char('@'))
            return false;
    }
    return true;
}

std::optional<uint16_t> PortOf(const QString& text) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // Refuses 0, anything above 65535 and a leading "+", so "+80" is no port.
    if (!ok || port < 1 || port > 65535 || text.startsWith(QLatin1Char('+'))) return std::nullopt;
    return static_cast<uint16_t>(port);
}

}  // namespace

std::optional<ServerAddress> ParseServerAddress(const QString& text) {
    const QString address = text.trimmed();
    ServerAddress server;
    QString portText;
    // Brackets hold an IPv6 host: "[::1]:8080" gives host "::1" and port 8080, "[::1]" gives no
    // port, and "[::1]x" is refused.
    if (address.startsWith(QLatin1Char('['))) {
        const qsizetype close = address.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        server.host = address.mid(1, close - 1);
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
            portText = rest.mid(1);
        }
    } else if (address.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = address.indexOf(QLatin1Char(':'));
        server.host = address.left(colon);
        portText = address.mid(colon + 1);
    } else {
        // A name, or an IPv6 address without brackets and so without a port.
        server.host = address;
    }
    if (!IsHostName(server.host)) return std::nullopt;
    // A null port text means no port was written; a colon with nothing after it leaves the text
    // empty, and PortOf refuses that.
    if (!portText.isNull()) {
        const auto port = PortOf(portText);
        if (!port) return std::nullopt;
        server.port = *port;
    }
    return server;
}

ServerAddress UpdateServer() {
    QString text = qEnvironmentVariable(kUpdateServerVariable);
    if (text.trimmed().isEmpty())
        text = AUF_Registry::LoadText(kUpdateServerSetting, WebPages::kServerHost);
    const auto server = ParseServerAddress(text);
    if (!server)
        ErrTrap::LocalError(QStringLiteral("The update server address ") + Quote(ShownText(text)) +
                            QStringLiteral(" is not valid"));
    return *server;
}

QString HostLine(const ServerAddress& server) {
    // A host with a colon gets its brackets back and port 80 is left out, so {"::1", 8080} gives
    // "[::1]:8080".
    const QString host = server.host.contains(QLatin1Char(':'))
                             ? QStringLiteral("[") + server.host + QStringLiteral("]")
                             : server.host;
    if (server.port == 80) return host;
    return host + QStringLiteral(":") + QString::number(server.port);
}

}  // namespace qel
