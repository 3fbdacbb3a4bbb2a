#include "platform/OsName.h"

#include <QSysInfo>

namespace Platform {

QString osName()
{
    return QSysInfo::prettyProductName();
}

} // namespace Platform
