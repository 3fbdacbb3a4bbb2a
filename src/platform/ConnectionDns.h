#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Platform {

enum class DnsFamily { Ipv4, Ipv6 };

// One network connection with the DNS servers stored for one address family, in stored order.
struct ConnectionDns {
    QString id;
    QString name;
    QStringList servers;
    bool isVpnConnection = false;
};

// The named connections of the machine that have DNS settings for the family, in the system's order.
QVector<ConnectionDns> connectionDns(DnsFamily family);

// Adapter GUIDs of "wmic nic where "GUID is not null" get GUID" output, upper-cased.
QSet<QString> parseWmicGuids(const QByteArray &output);

// Addresses of the "nameserver" lines of a resolver configuration, in file order.
QStringList parseResolvConfServers(const QByteArray &text);

} // namespace Platform
