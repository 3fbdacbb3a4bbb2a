/*
 * Drives the kill-switch helper through keelhaven. activate and disable each send one start
 * command for the helper, and the service's status line for "killswitch" comes back as
 * killSwitchFinished.
 */
#include "protection/KillSwitch.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QCoreApplication>

KillSwitch::KillSwitch(QObject *parent)
    : QObject(parent)
    , m_process(QStringLiteral("killswitch"))
{
    setObjectName(QStringLiteral("KillSwitch"));
    connect(&m_process, &ServiceProcess::started, this, &KillSwitch::onKillSwitchProcessStarted);
    connect(&m_process, &ServiceProcess::finished, this, &KillSwitch::onKillSwitchProcessFinished);
}

void KillSwitch::activate(const QString &vpnInternalIp, const QString &vpnPublicIp, bool allowLocalDevices)
{
    Log::info(this) << QStringLiteral(
        "Activate protection, VPN internal IP '%1', VPN public IP: '%2', allow local devices: '%3'")
                           .arg(vpnInternalIp, vpnPublicIp, Utils::boolToString(allowLocalDevices));
    // The internal IP is only logged. The helper receives the public IP, plus "local" only when
    // local devices are allowed.
    m_process.start(QStringList { helperPath(), QStringLiteral("enable"), QStringLiteral("all"), vpnPublicIp,
        allowLocalDevices ? QStringLiteral("local") : QString() });
    m_active = true;
}

void KillSwitch::disable()
{
    Log::info(this) << "Disable protection";
    // Cleared before the command is sent, whatever the helper later reports.
    m_active = false;
    m_process.start(QStringList { helperPath(), QStringLiteral("disable"), QStringLiteral("all") });
}

QString KillSwitch::helperPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/')
        + Utils::executableName(QStringLiteral("killswitch"), false);
}

void KillSwitch::onKillSwitchProcessStarted()
{
}

void KillSwitch::onKillSwitchProcessFinished(int exitCode)
{
    // The helper exits with 0 once the block is in place or lifted.
    emit killSwitchFinished(exitCode == 0);
    Log::info(this) << QStringLiteral("Process finished with code: %1").arg(exitCode);
}
