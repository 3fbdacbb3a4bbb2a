#include "platform/DataFolders.h"

namespace Platform {

QString sharedDataBaseFolder()
{
    // Tests and the test network point the shared data elsewhere.
    const QString override = qEnvironmentVariable("BRISVANE_SHARED_DATA_BASE");
    return override.isEmpty() ? QStringLiteral("/var/lib") : override;
}

QString executableSuffix()
{
    return {};
}

} // namespace Platform
