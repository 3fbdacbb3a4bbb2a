/*
 * Reports Qt's pretty product name as the OS name and a fixed Linux family name.
 */
#include "platform/OsName.h"

#include <QSysInfo>

namespace Platform {

QString osName()
{
    return QSysInfo::prettyProductName();
}

QString osFamilyName()
{
    return QStringLiteral("Linux");
}

} // namespace Platform
