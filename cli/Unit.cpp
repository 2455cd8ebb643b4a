#include "Unit.h"

#include "StderrCapture.h"

#include "core/Client.h"
#include "core/ErrTrap.h"

#include <QRegularExpression>

namespace qel::cli {

QString DescribeError(const PluginError& error) {
    if (ErrTrap::IsPluginNumber(error.number())) {
        QString text = ErrTrap::ErrText(error.number());
        if (error.number() == ErrTrap::ErrSYS_Local || text.isEmpty()) text = error.description();
        return OneLine(text);
    }
    return OneLine(error.description());
}

Unit::~Unit() {
    if (!open_) return;
    try {
        Client::USB_Disconnect();
    } catch (...) {
        // The unit went away; the process ends anyway and the system closes what is left.
    }
}

namespace {

// What the library wrote on standard error, without its prefix, on one line.
QString LibraryLines(const std::string& held) {
    static const QRegularExpression kPrefix(QStringLiteral("^qelio32: "),
                                            QRegularExpression::MultilineOption);
    return OneLine(QString::fromLocal8Bit(held).remove(kPrefix));
}

}  // namespace

std::vector<PortInfo> Unit::ports() {
    // The library names a backend it cannot set up (an unknown rig, a missing driver) on
    // standard error while it looks for units; with no unit, that is the reason.
    StderrCapture capture;
    std::vector<PortInfo> list = listPorts();
    const std::string held = capture.finish();
    const QString reason = LibraryLines(held);
    if (list.empty() && !reason.isEmpty()) Failed(QStringLiteral("no unit found: ") + reason);
    if (!held.empty()) std::fputs(held.c_str(), stderr);
    return list;
}

std::vector<PortInfo> Unit::listPorts() {
    const int count =
        call(QStringLiteral("cannot count the units"), [] { return Client::API_GetPortCount(); });
    std::vector<PortInfo> list;
    for (int i = 1; i <= count; ++i) {
        list.push_back({i, call(QStringLiteral("cannot read the name of port %1").arg(i),
                                [i] { return Client::API_GetPortName(i); })});
    }
    return list;
}

void Unit::open(const QString& choice) {
    const std::vector<PortInfo> list = ports();
    if (choice.isEmpty()) {
        if (list.empty()) Failed(QStringLiteral("no unit found (qel ports lists what is seen)"));
        if (list.size() > 1) {
            Failed(QStringLiteral("%1 units found: choose one with --port N|NAME (see qel ports)")
                       .arg(list.size()));
        }
        port_ = list.front();
    } else {
        bool numeric = false;
        const int n = choice.toInt(&numeric);
        const PortInfo* found = nullptr;
        for (const PortInfo& p : list) {
            if ((numeric && p.index == n) || (!numeric && p.name == choice)) found = &p;
        }
        if (found == nullptr && !numeric) {
            for (const PortInfo& p : list) {
                if (p.name.compare(choice, Qt::CaseInsensitive) == 0) found = &p;
            }
        }
        if (found == nullptr) {
            Failed((numeric ? QStringLiteral("no unit on port %1").arg(choice)
                            : QStringLiteral("no unit named \"%1\"").arg(choice)) +
                   QStringLiteral(" (%1 found; qel ports lists them)").arg(list.size()));
        }
        port_ = *found;
    }
    const QString what =
        QStringLiteral("cannot open port %1 \"%2\"").arg(port_.index).arg(port_.name);
    // The library says why an open failed on standard error (a unit in use by another
    // program, no permission); that reason belongs in this command's one line.
    StderrCapture capture;
    try {
        call(what, [this] { Client::USB_OpenPort(port_.index); });
    } catch (const CliError& e) {
        const QString reason = LibraryLines(capture.finish());
        if (reason.isEmpty()) throw;
        Failed(what + QStringLiteral(": ") + reason);
    }
    const std::string held = capture.finish();
    if (!held.empty()) std::fputs(held.c_str(), stderr);
    open_ = true;
}

void Unit::fail(const QString& what, const PluginError& error) const {
    Failed(what + QStringLiteral(": ") + DescribeError(error));
}

}  // namespace qel::cli
