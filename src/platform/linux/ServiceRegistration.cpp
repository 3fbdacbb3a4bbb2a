/*
 * Installs and removes the program as a systemd service. Registration writes a unit file, then
 * reloads systemd's units and enables and starts the unit; removal disables and stops the unit,
 * deletes the file and reloads again. Every systemctl call goes through the caller's step runner,
 * which decides how a step runs and how its failure is reported.
 */
#include "platform/ServiceRegistration.h"

#include "common/Log.h"
#include "common/Utils.h"
#include "platform/SystemdUnit.h"

#include <QDir>
#include <QFile>

namespace {
const QString sender = QStringLiteral("Service management");
const QString systemctl = QStringLiteral("systemctl");

QString unitFilePath(const QString &serviceName)
{
    // Tests point the unit folder elsewhere.
    const QString override = qEnvironmentVariable("BRISVANE_SYSTEMD_UNIT_DIR");
    const QString folder = override.isEmpty() ? QStringLiteral("/etc/systemd/system") : override;
    return QDir(folder).filePath(Platform::systemdUnitName(serviceName));
}
} // namespace

namespace Platform {

void registerService(const QString &serviceName, const QString &programPath, const ServiceStepRunner &runStep)
{
    const QString unitFile = unitFilePath(serviceName);
    // A failed write is only logged; the reload and enable steps still run.
    if (!Utils::writeTextFile(unitFile, systemdUnitText(serviceName, programPath)))
        Log::warning(sender) << QStringLiteral("Cannot write unit file '%1'").arg(unitFile);
    // The reload comes before enable so systemd sees the newly written unit.
    runStep(systemctl, { QStringLiteral("daemon-reload") });
    runStep(systemctl, { QStringLiteral("enable"), QStringLiteral("--now"), systemdUnitName(serviceName) });
}

void unregisterService(const QString &serviceName, const ServiceStepRunner &runStep)
{
    runStep(systemctl, { QStringLiteral("disable"), QStringLiteral("--now"), systemdUnitName(serviceName) });
    QFile unitFile(unitFilePath(serviceName));
    // A missing unit file is not treated as an error.
    if (unitFile.exists() && !unitFile.remove())
        Log::warning(sender) << QStringLiteral("Cannot remove unit file '%1'").arg(unitFile.fileName());
    runStep(systemctl, { QStringLiteral("daemon-reload") });
}

} // namespace Platform
