/*
 * Stop and kill both go out through the base stop path, built from this object's name, so neither
 * changes the tracked state.
 */
#include "service/VpnProcess.h"

VpnProcess::VpnProcess(const QString &name, QObject *parent)
    : ServiceProcess(name, parent)
{
}

// The command passed in is ignored.
void VpnProcess::stop(const QString &)
{
    ServiceProcess::stop(QStringLiteral("stop: <%1>").arg(name()));
}

void VpnProcess::kill()
{
    ServiceProcess::stop(QStringLiteral("start: <kill %1>").arg(name()));
}
