/*
 * Gathers what the update check and the main window need to know about this plugin and its system,
 * all at construction: the system's name, the plugin version as "major.minor.revision", the system
 * locale's country and language, and a long name of company and title. The service pack is always
 * left empty. Updates compares the stored latest version with that plugin version. WindowsName
 * turns version numbers into a readable name, and OperatingSystemName uses it only on Windows.
 */
#include "core/SYS_Status.h"

#include "core/AUF_Registry.h"
#include "core/AppInfo.h"
#include "core/ErrHandler.h"
#include "core/VersionText.h"

#include <QLocale>
#include <QOperatingSystemVersion>
#include <QSysInfo>

namespace qel {

SYS_Status::SYS_Status(QObject* parent) : QObject(parent) {
    setObjectName("SYS_Status");
    winVersion_ = OperatingSystemName();
    appVersion_ = QStringLiteral("%1.%2.%3")
                      .arg(AppInfo::kVersionMajor)
                      .arg(AppInfo::kVersionMinor)
                      .arg(AppInfo::kVersionRevision);
    // No service packs outside Windows; on Windows Qt does not tell them either.
    servicePack_.clear();
    const QLocale locale = QLocale::system();
    // A locale that names no territory leaves country_ empty rather than holding a placeholder
    // name.
    if (locale.territory() != QLocale::AnyTerritory) {
        country_ = QLocale::territoryToString(locale.territory());
    }
    // The C locale and AnyLanguage name no real language, so language_ stays empty for both.
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
        language_ = QLocale::languageToString(locale.language());
    }
    longName_ = AppInfo::kCompanyName + QLatin1Char(' ') + AppInfo::kAppTitle;
}

bool SYS_Status::Updates() const {
    using namespace ErrTrap;
    Handler h{"SYS_Status.Updates (Get)"};
    // A failure trapped by the handler leaves the optional empty, and value_or turns it into
    // false, so this getter never throws to its caller.
    return h
        .run([&] {
            // While hushed_ is set, no update is reported, whatever is stored.
            if (hushed_) return false;
            const QString latest = AUF_Registry::LoadText(QStringLiteral("Latest_Software"));
            // A stored value that is no version was told about, once, by the check that
            // brought it; here it is nothing known, quietly, at every opening.
            if (!IsVersionText(latest)) return false;
            return IsNewerVersion(latest, appVersion_);
        })
        .value_or(false);
}

QString SYS_Status::WindowsName(int major, int minor, int platform) {
    const QString windows = QStringLiteral("Windows ");
    switch (major) {
        case 3:
            // Only platform 1 gives the plain "3.x"; any other platform value gives "NT 3.x".
            return windows + (platform == 1 ? QStringLiteral("3.x") : QStringLiteral("NT 3.x"));
        case 4:
            if (platform == 2) return QStringLiteral("Windows NT 4.0");
            // 4.0 is the first of the line; 4.10 and later count as its successor.
            return windows + (minor == 0 ? QStringLiteral("95") : QStringLiteral("98"));
        case 5:
            if (minor == 0) return QStringLiteral("Windows 2000");
            if (minor == 1) return QStringLiteral("Windows XP");
            if (minor == 2) return QStringLiteral("Windows Server 2003");
            break;
        case 6:
            if (minor == 0) return QStringLiteral("Windows Vista");
            if (minor == 1) return QStringLiteral("Windows 7");
            break;
        default:
            break;
    }
    // Versions not named above fall through to their numbers: major 10, minor 0 gives "Windows
    // 10.0".
    return windows + QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

QString SYS_Status::OperatingSystemName() {
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() == QOperatingSystemVersion::Windows) {
        // Platform is always passed as 2, so major 4 here is always "Windows NT 4.0" and major 3
        // always "NT 3.x".
        return WindowsName(os.majorVersion(), os.minorVersion(), 2);
    }
    return QSysInfo::prettyProductName();
}

}  // namespace qel
