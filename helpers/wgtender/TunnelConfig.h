#pragma once

#include <QString>
#include <QStringList>

// The client's WireGuard configuration, read strictly: every value is checked before it reaches wg or ip.
class TunnelConfig {
public:
    // Empty error on success.
    static TunnelConfig parse(const QString &text, QString *error);

    // The part "wg setconf" takes: keys, peer and endpoint, without the addresses only ip handles.
    QString wgConfText() const;

    QString privateKey;
    // Address with its prefix length, as "ip address add" takes it.
    QString address;
    QStringList dnsServers;
    QString peerPublicKey;
    QStringList allowedIps;
    QString endpointHost;
    quint16 endpointPort = 0;
};
