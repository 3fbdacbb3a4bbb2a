/*
 * Finds the machine-wide data folder among Qt's generic data locations and gives Windows'
 * executable suffix.
 */
#include "platform/DataFolders.h"

#include <QStandardPaths>

namespace Platform {

QString sharedDataBaseFolder()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &location : locations) {
        if (location.contains(QLatin1String("ProgramData")))
            return location;
    }
    // Empty when no location contains ProgramData.
    return {};
}

QString executableSuffix()
{
    return QStringLiteral(".exe");
}

} // namespace Platform
