/*
 * Names Windows for display: builds below 22000 keep the pretty name, later ones become Windows 11
 * with the display version when given.
 */
#include "platform/OsName.h"

namespace Platform {

QString windowsOsName(int buildNumber, const QString &prettyName, const QString &displayVersion)
{
    if (buildNumber < 22000)
        return prettyName;
    if (!displayVersion.isEmpty())
        return QStringLiteral("Windows 11 Version %1 (build %2)").arg(displayVersion).arg(buildNumber);
    return QStringLiteral("Windows 11 (build %1)").arg(buildNumber);
}

} // namespace Platform
