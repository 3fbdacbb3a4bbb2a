/*
 * Builds per-interface DNS data from /etc/resolv.conf: nameservers are filtered to the requested
 * family and the same list is attached to each interface, whose name serves as both id and name.
 */
#include "platform/ConnectionDns.h"

#include "platform/NetworkInterfaceList.h"

#include <QFile>
#include <QHostAddress>

namespace Platform {

// The resolver configuration is machine-wide here, so every interface carries the same servers.
QVector<ConnectionDns> connectionDns(DnsFamily family)
{
    QFile file(QStringLiteral("/etc/resolv.conf"));
    // An unreadable file gives no servers, yet each interface is still listed.
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QAbstractSocket::NetworkLayerProtocol protocol
        = family == DnsFamily::Ipv4 ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol;
    QStringList servers;
    for (const QString &server : parseResolvConfServers(text)) {
        // An unparsable address has no IPv4 or IPv6 protocol and is dropped.
        if (QHostAddress(server).protocol() == protocol)
            servers << server;
    }

    QVector<ConnectionDns> connections;
    for (const NetworkInterface &networkInterface : listNetworkInterfaces(false)) {
        const QString &name = networkInterface.name;
        // Names starting with tun or wg are taken as tunnel interfaces.
        const bool tunnel = name.startsWith(QLatin1String("tun")) || name.startsWith(QLatin1String("wg"));
        connections.append({ name, name, servers, tunnel });
    }
    return connections;
}

} // namespace Platform
