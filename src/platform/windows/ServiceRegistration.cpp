#include "platform/ServiceRegistration.h"

namespace Platform {

void registerService(const QString &serviceName, const QString &programPath, const ServiceStepRunner &runStep)
{
    runStep(QStringLiteral("sc"),
        { QStringLiteral("create"), serviceName, QStringLiteral("binpath="), programPath, QStringLiteral("start="),
            QStringLiteral("auto"), QStringLiteral("depend="), QStringLiteral("BFE/nsi") });
}

void unregisterService(const QString &serviceName, const ServiceStepRunner &runStep)
{
    runStep(QStringLiteral("sc"), { QStringLiteral("stop"), serviceName });
    runStep(QStringLiteral("sc"), { QStringLiteral("delete"), serviceName });
}

} // namespace Platform
