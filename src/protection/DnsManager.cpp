/*
 * Keeps a table of every network connection with its stored IPv4 and IPv6 DNS servers, read
 * through the injected reader so tests can supply their own lists. refresh rebuilds the table,
 * update also logs it, and the argument builders turn it into "id@servers" strings for the DNS
 * helper. The builders read only what the last refresh left, so refresh, update or isVpnDnsSet
 * must run first.
 */
#include "protection/DnsManager.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QCoreApplication>
#include <QDir>

// The two addresses isVpnDnsSet searches for in the stored lists.
const QString DnsManager::vpnIpv4Dns = QStringLiteral("172.16.0.1");
const QString DnsManager::vpnIpv6Dns = QStringLiteral("fd00:dead:beef:cafe::1");

DnsManager::DnsManager(QObject *parent, ConnectionDnsReader reader)
    : QObject(parent)
    , m_reader(std::move(reader))
{
    setObjectName(QStringLiteral("DnsManager"));
}

void DnsManager::refresh()
{
    // Cleared first, so a count mismatch below leaves the table empty rather than stale.
    m_interfaces.clear();
    const QVector<Platform::ConnectionDns> ipv4 = m_reader(Platform::DnsFamily::Ipv4);
    const QVector<Platform::ConnectionDns> ipv6 = m_reader(Platform::DnsFamily::Ipv6);
    if (ipv4.size() != ipv6.size()) {
        Log::critical(this) << "DNS internal issue: Ipv4/Ipv6 mismatch";
        return;
    }
    // Both passes enumerate the same connections, so they pair up by position.
    for (int i = 0; i < ipv4.size(); ++i) {
        const Platform::ConnectionDns &connection = ipv4.at(i);
        m_interfaces.append(
            { connection.servers, ipv6.at(i).servers, connection.id, connection.name, connection.isVpnConnection });
    }
}

void DnsManager::logInterfaces() const
{
    for (const DnsInterfaceRecord &record : m_interfaces) {
        Log::info(this) << QStringLiteral("ID: %1, name: '%2', VPN connection: '%3', IPv4 DNS: ")
                               .arg(record.id, record.name, Utils::boolToString(record.isVpnConnection))
                        << listText(record.ipv4Dns) << ", IPv6 DNS: " << listText(record.ipv6Dns);
    }
}

void DnsManager::update()
{
    refresh();
    logInterfaces();
}

bool DnsManager::isVpnDnsSet()
{
    // Re-reads and logs the table before checking. VPN connections are skipped, so the result is
    // true only when some other connection still lists either address, in either family's list.
    update();
    for (const DnsInterfaceRecord &record : qAsConst(m_interfaces)) {
        if (record.isVpnConnection)
            continue;
        if (record.ipv4Dns.contains(vpnIpv4Dns) || record.ipv4Dns.contains(vpnIpv6Dns)
            || record.ipv6Dns.contains(vpnIpv4Dns) || record.ipv6Dns.contains(vpnIpv6Dns))
            return true;
    }
    return false;
}

QStringList DnsManager::userDnsArguments() const
{
    QStringList arguments;
    // Each connection gives one argument. Example: id "{X}" with IPv4 [a, b] and IPv6 [c] gives
    // "{X}@a,b,c".
    for (const DnsInterfaceRecord &record : m_interfaces) {
        const QString servers = Utils::joinNonEmpty(
            { record.ipv4Dns.join(QLatin1Char(',')), record.ipv6Dns.join(QLatin1Char(',')) }, QStringLiteral(","));
        arguments << QStringLiteral("%1@%2").arg(record.id, servers);
    }
    return arguments;
}

QStringList DnsManager::vpnDnsArguments(const QString &ipv4, const QString &ipv6) const
{
    QStringList arguments;
    // Every connection, VPN ones included, gets the same pair, for example "{X}@v4,v6".
    for (const DnsInterfaceRecord &record : m_interfaces)
        arguments << QStringLiteral("%1@%2,%3").arg(record.id, ipv4, ipv6);
    return arguments;
}

QString DnsManager::dnsHelperPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/')
        + Utils::executableName(QStringLiteral("dns"), false);
}

QString DnsManager::savedDnsFilePath()
{
    return QDir::toNativeSeparators(Utils::logDataPath() + QStringLiteral("/dns.dat"));
}

QString DnsManager::listText(const QStringList &list)
{
    return QLatin1Char('(') + list.join(QStringLiteral(", ")) + QLatin1Char(')');
}
