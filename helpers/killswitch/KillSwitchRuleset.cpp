#include "KillSwitchRuleset.h"

#include <QStringList>

namespace KillSwitchRuleset {

namespace {
const QString ipv4Local = QStringLiteral("10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, 224.0.0.0/4, "
                                         "255.255.255.255");
const QString ipv6Local = QStringLiteral("fe80::/10, fc00::/7, ff00::/8");

// Declaring the table first makes the delete succeed when no table is there yet.
QString dropTable()
{
    return QStringLiteral("table inet %1\ndelete table inet %1\n").arg(tableName());
}

// The rules of one direction: "o" matches what leaves the machine, "i" what arrives.
QStringList chainRules(QChar direction, const QHostAddress &server, bool allowLocal)
{
    const QString peer = direction == QLatin1Char('o') ? QStringLiteral("daddr") : QStringLiteral("saddr");
    const QString family
        = server.protocol() == QAbstractSocket::IPv4Protocol ? QStringLiteral("ip") : QStringLiteral("ip6");
    QStringList rules {
        QStringLiteral("%1ifname \"lo\" accept").arg(direction),
        QStringLiteral("%1ifname \"tun*\" accept").arg(direction),
        QStringLiteral("%1ifname \"wg*\" accept").arg(direction),
        QStringLiteral("%1 %2 %3 accept").arg(family, peer, server.toString()),
        // Address leases must go on, or the link itself is lost while the block is in place.
        QStringLiteral("udp sport { 67, 68 } udp dport { 67, 68 } accept"),
        QStringLiteral("udp sport { 546, 547 } udp dport { 546, 547 } accept"),
    };
    if (allowLocal) {
        rules << QStringLiteral("ip %1 { %2 } accept").arg(peer, ipv4Local)
              << QStringLiteral("ip6 %1 { %2 } accept").arg(peer, ipv6Local);
    } else {
        // Neighbour discovery stays on the link; without it no IPv6 packet reaches even the server.
        rules << QStringLiteral("icmpv6 type { nd-neighbor-solicit, nd-neighbor-advert, nd-router-solicit, "
                                "nd-router-advert } accept");
    }
    return rules;
}

QString chain(const QString &name, const QString &hook, const QStringList &rules)
{
    QString text
        = QStringLiteral("    chain %1 {\n        type filter hook %2 priority filter; policy drop;\n").arg(name, hook);
    for (const QString &rule : rules)
        text += QStringLiteral("        %1\n").arg(rule);
    return text + QStringLiteral("    }\n");
}
} // namespace

QString tableName()
{
    return QStringLiteral("brisvane_killswitch");
}

QString enable(const QHostAddress &server, bool allowLocal)
{
    const QStringList forward { QStringLiteral("iifname \"tun*\" accept"), QStringLiteral("iifname \"wg*\" accept"),
        QStringLiteral("oifname \"tun*\" accept"), QStringLiteral("oifname \"wg*\" accept") };
    return dropTable() + QStringLiteral("table inet %1 {\n").arg(tableName())
        + chain(QStringLiteral("output"), QStringLiteral("output"), chainRules(QLatin1Char('o'), server, allowLocal))
        + chain(QStringLiteral("input"), QStringLiteral("input"), chainRules(QLatin1Char('i'), server, allowLocal))
        + chain(QStringLiteral("forward"), QStringLiteral("forward"), forward) + QStringLiteral("}\n");
}

QString disable()
{
    return dropTable();
}

} // namespace KillSwitchRuleset
