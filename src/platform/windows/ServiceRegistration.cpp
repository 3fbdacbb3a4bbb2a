#include "platform/ServiceRegistration.h"

#include "common/Utils.h"

namespace Platform {

void registerService(const QString &serviceName, const QString &programPath, const ServiceStepRunner &runStep)
{
    // Unquoted, a path with blanks lets the service manager start a program named after its first word.
    runStep(QStringLiteral("sc"),
        { QStringLiteral("create"), serviceName, QStringLiteral("binpath="), Utils::quoted(programPath),
            QStringLiteral("start="), QStringLiteral("auto"), QStringLiteral("depend="), QStringLiteral("BFE/nsi") });
}

void unregisterService(const QString &serviceName, const ServiceStepRunner &runStep)
{
    runStep(QStringLiteral("sc"), { QStringLiteral("stop"), serviceName });
    runStep(QStringLiteral("sc"), { QStringLiteral("delete"), serviceName });
}

} // namespace Platform
