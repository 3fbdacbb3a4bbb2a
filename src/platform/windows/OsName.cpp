/*
 * Builds the Windows OS name from the build number, Qt's product name and the registry's
 * DisplayVersion, and reports Windows as the family.
 */
#include "platform/OsName.h"

#include <QOperatingSystemVersion>
#include <QSettings>
#include <QSysInfo>

namespace Platform {

QString osName()
{
    const QSettings key(
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion"), QSettings::NativeFormat);
    // On Windows microVersion holds the build number; an absent DisplayVersion arrives as an empty
    // string.
    return windowsOsName(QOperatingSystemVersion::current().microVersion(), QSysInfo::prettyProductName(),
        key.value(QStringLiteral("DisplayVersion")).toString());
}

QString osFamilyName()
{
    return QStringLiteral("Windows");
}

} // namespace Platform
