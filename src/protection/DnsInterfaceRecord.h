#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One network connection and the DNS servers the user has stored for it.
struct DnsInterfaceRecord {
    QStringList ipv4Dns;
    QStringList ipv6Dns;
    // The adapter's identity on this system (the adapter GUID with braces on Windows).
    QString id;
    QString name;
    bool isVpnConnection = false;
};

using DnsInterfaceRecords = QVector<DnsInterfaceRecord>;
