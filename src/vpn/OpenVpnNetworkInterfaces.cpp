/*
 * Keeps the adapter list last fetched from the platform layer and logs it. refresh has to run
 * before logInterfaces, so that the logged kind matches the list.
 */
#include "vpn/OpenVpnNetworkInterfaces.h"

#include "common/Log.h"
#include "platform/NetworkInterfaceList.h"

OpenVpnNetworkInterfaces::OpenVpnNetworkInterfaces(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("NetworkInterfaces"));
}

void OpenVpnNetworkInterfaces::refresh(bool vpnOnly)
{
    // Stored so that logInterfaces names the kind that the list was fetched with.
    m_vpnOnly = vpnOnly;
    m_interfaces = Platform::listNetworkInterfaces(vpnOnly);
}

void OpenVpnNetworkInterfaces::logInterfaces() const
{
    const QString kind = m_vpnOnly ? QStringLiteral("VPN") : QStringLiteral("network");
    // An empty list is logged as critical, not as info.
    if (m_interfaces.isEmpty()) {
        Log::critical(this) << QStringLiteral("No %1 interfaces found").arg(kind);
        return;
    }
    for (const NetworkInterface &entry : m_interfaces) {
        Log::info(this)
            << QStringLiteral("Detected %1 interface, id: %2, name: '%3'").arg(kind).arg(entry.index).arg(entry.name);
    }
}
