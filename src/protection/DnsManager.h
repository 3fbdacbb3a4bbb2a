#pragma once

#include "platform/ConnectionDns.h"
#include "protection/DnsInterfaceRecord.h"

#include <QObject>

#include <functional>

// Reads every network connection's DNS servers and turns them into the DNS helper's arguments.
class DnsManager : public QObject {
    Q_OBJECT

public:
    using ConnectionDnsReader = std::function<QVector<Platform::ConnectionDns>(Platform::DnsFamily)>;

    static const QString vpnIpv4Dns;
    static const QString vpnIpv6Dns;

    explicit DnsManager(QObject *parent = nullptr, ConnectionDnsReader reader = Platform::connectionDns);

    void refresh();
    void logInterfaces() const;
    void update();
    bool isVpnDnsSet();
    QStringList userDnsArguments() const;
    QStringList vpnDnsArguments(const QString &ipv4, const QString &ipv6) const;
    DnsInterfaceRecords interfaces() const { return m_interfaces; }

    static QString dnsHelperPath();
    // Where the DNS helper keeps the settings it replaced; its content belongs to the helper.
    static QString savedDnsFilePath();
    // "(a, b)", the way lists of addresses and arguments are logged.
    static QString listText(const QStringList &list);

private:
    ConnectionDnsReader m_reader;
    DnsInterfaceRecords m_interfaces;
};
