/*
 * Collects, for IPv4 or IPv6, the DNS servers each network connection has stored under the TCP/IP
 * interface registry keys. An interface subkey is kept only when wmic also reports its GUID as a
 * NIC and the network control key gives it a connection name. Each result also records whether the
 * adapter class key lists that interface with the tap0901 device id.
 */
#include "platform/ConnectionDns.h"

#include "platform/Command.h"

#include <QSettings>

namespace Platform {

namespace {
const QString ipv4InterfacesKey
    = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces");
const QString ipv6InterfacesKey
    = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip6\\Parameters\\Interfaces");
const QString nameServerValue = QStringLiteral("NameServer");
const QString networkClassKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}");
const QString adapterClassKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}");

QSet<QString> adapterGuids()
{
    const CommandResult result = runCommand(QStringLiteral("wmic"),
        { QStringLiteral("nic"), QStringLiteral("where"), QStringLiteral("GUID is not null"), QStringLiteral("get"),
            QStringLiteral("GUID") });
    // connectionDns looks these GUIDs up by upper-cased registry subkey names.
    return parseWmicGuids(result.output);
}

QString connectionName(const QString &id)
{
    const QSettings connection(QStringLiteral("%1\\%2\\Connection").arg(networkClassKey, id), QSettings::NativeFormat);
    // The kernel debug network adapter is no connection of the user's.
    if (connection.value(QStringLiteral("PnPInstanceId")).toString() == QLatin1String("ROOT\\KDNIC\\0000"))
        return {};
    return connection.value(QStringLiteral("Name")).toString();
}

bool isTapAdapter(const QString &id)
{
    // Walks every adapter subkey under the class key, comparing NetCfgInstanceId
    // case-insensitively by lowering both sides.
    QSettings adapters(adapterClassKey, QSettings::NativeFormat);
    for (const QString &adapter : adapters.childGroups()) {
        adapters.beginGroup(adapter);
        // The childKeys check stops an adapter without a MatchingDeviceId value from matching.
        const bool match = adapters.childKeys().contains(QStringLiteral("MatchingDeviceId"))
            && adapters.value(QStringLiteral("MatchingDeviceId")).toString() == QLatin1String("tap0901")
            && adapters.value(QStringLiteral("NetCfgInstanceId")).toString().toLower() == id.toLower();
        adapters.endGroup();
        if (match)
            return true;
    }
    return false;
}
} // namespace

QVector<ConnectionDns> connectionDns(DnsFamily family)
{
    const QSet<QString> guids = adapterGuids();
    QSettings interfaces(family == DnsFamily::Ipv4 ? ipv4InterfacesKey : ipv6InterfacesKey, QSettings::NativeFormat);
    QVector<ConnectionDns> connections;
    for (const QString &id : interfaces.childGroups()) {
        const QString name = connectionName(id);
        // Interfaces with no connection name, including the kernel debug adapter, or whose GUID
        // wmic did not report are left out.
        if (name.isEmpty() || !guids.contains(id.toUpper()))
            continue;
        const QString stored = interfaces.value(id + QLatin1Char('/') + nameServerValue).toString();
        // NameServer holds a comma-separated list; 'a,b' yields two servers, while an absent or
        // empty value yields none rather than one empty entry.
        const QStringList servers = stored.isEmpty() ? QStringList() : stored.split(QLatin1Char(','));
        connections.append({ id, name, servers, isTapAdapter(id) });
    }
    return connections;
}

} // namespace Platform
