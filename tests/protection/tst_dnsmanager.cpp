/*
 * Tests how DnsManager turns the system's per-connection DNS data into helper arguments, detects
 * VPN servers and logs connections. Each DnsManager gets an injected reader that returns a fixed
 * IPv4 and IPv6 pass, so no real system data is read. The last test starts helper processes
 * through a ServiceController connected to a FakeService and checks the frames that reach it.
 */
#include "FakeService.h"

#include "protection/DnsManager.h"
#include "service/ServiceController.h"
#include "service/ServiceProcess.h"

#include <QtTest>

using Platform::ConnectionDns;
using Platform::DnsFamily;
// The IPv4 pass and the IPv6 pass the system gives.
using Passes = QPair<QVector<ConnectionDns>, QVector<ConnectionDns>>;
// Registers the pair so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Passes)

class TestDnsManager : public QObject {
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void passesOfDifferentLengthGiveNothing();
    void vpnDnsSetOutsideTheTunnelOnly_data();
    void vpnDnsSetOutsideTheTunnelOnly();
    void logLines();
    void helperCommandFrame();
};

namespace {
DnsManager::ConnectionDnsReader readerOf(const Passes &passes)
{
    // The passes are captured by value, so the reader stays usable after the row data is gone.
    return [passes](DnsFamily family) { return family == DnsFamily::Ipv4 ? passes.first : passes.second; };
}

const QString lan = QStringLiteral("{8C1A2B3D-0000-4E5F-9A7B-1C2D3E4F5A6B}");
const QString tap = QStringLiteral("{2F5D0C1E-AAAA-4B4B-8C8C-0D0E0F101112}");
} // namespace

void TestDnsManager::arguments_data()
{
    QTest::addColumn<Passes>("passes");
    QTest::addColumn<QStringList>("user");
    QTest::addColumn<QStringList>("vpn");

    QTest::newRow("no servers stored") << Passes {
        { { lan, "Ethernet", {}, false } }, { { lan, "Ethernet", {}, false } }
    } << QStringList { lan + "@" } << QStringList { lan + "@172.16.0.1,fd00:dead:beef:cafe::1" };
    QTest::newRow("IPv4 only: no trailing comma")
        << Passes { { { lan, "Ethernet", { "192.168.1.1", "8.8.8.8" }, false } }, { { lan, "Ethernet", {}, false } } }
        << QStringList { lan + "@192.168.1.1,8.8.8.8" } << QStringList { lan + "@172.16.0.1,fd00:dead:beef:cafe::1" };
    QTest::newRow("IPv6 only: no leading comma")
        << Passes { { { lan, "Ethernet", {}, false } }, { { lan, "Ethernet", { "2001:db8::53" }, false } } }
        << QStringList { lan + "@2001:db8::53" } << QStringList { lan + "@172.16.0.1,fd00:dead:beef:cafe::1" };
    // An empty server string is kept in place, giving two commas in a row.
    QTest::newRow("empty element between commas comes back unchanged")
        << Passes { { { lan, "Ethernet", { "1.1.1.1", "", "9.9.9.9" }, false } }, { { lan, "Ethernet", {}, false } } }
        << QStringList { lan + "@1.1.1.1,,9.9.9.9" } << QStringList { lan + "@172.16.0.1,fd00:dead:beef:cafe::1" };
    QTest::newRow("both families, TAP adapter included, order kept")
        << Passes { { { tap, "VPN", {}, true }, { lan, "Ethernet", { "10.0.0.1" }, false } },
               { { tap, "VPN", {}, true }, { lan, "Ethernet", { "2001:db8::1" }, false } } }
        << QStringList { tap + "@", lan + "@10.0.0.1,2001:db8::1" }
        << QStringList { tap + "@172.16.0.1,fd00:dead:beef:cafe::1", lan + "@172.16.0.1,fd00:dead:beef:cafe::1" };
    QTest::newRow("no connections") << Passes {} << QStringList {} << QStringList {};
}

void TestDnsManager::arguments()
{
    QFETCH(Passes, passes);
    QFETCH(QStringList, user);
    QFETCH(QStringList, vpn);

    DnsManager manager(nullptr, readerOf(passes));
    // Construction alone leaves the user arguments empty; they appear after refresh().
    QVERIFY(manager.userDnsArguments().isEmpty());
    manager.refresh();
    QCOMPARE(manager.userDnsArguments(), user);
    // Every connection, TAP included, gets the same VPN server pair, whatever its current servers.
    QCOMPARE(manager.vpnDnsArguments(DnsManager::vpnIpv4Dns, DnsManager::vpnIpv6Dns), vpn);
}

void TestDnsManager::passesOfDifferentLengthGiveNothing()
{
    int reads = 0;
    // The first refresh pairs up; the second sees a connection appear between the two passes.
    DnsManager manager(nullptr, [&reads](DnsFamily family) {
        // Counts reads across both refreshes: the first refresh makes reads 1 and 2, the second 3
        // and 4.
        ++reads;
        QVector<ConnectionDns> connections { { lan, "Ethernet", { "10.0.0.1" }, false } };
        // Only the IPv6 read of the second refresh gets the extra connection, so its two entries
        // face one IPv4 entry.
        if (reads > 2 && family == DnsFamily::Ipv6)
            connections.append({ tap, "VPN", {}, true });
        return connections;
    });
    manager.refresh();
    QCOMPARE(manager.interfaces().size(), 1);

    QTest::ignoreMessage(QtCriticalMsg, "DnsManager: DNS internal issue: Ipv4/Ipv6 mismatch");
    manager.refresh();
    // A mismatch drops all connections and their arguments rather than pairing them partly.
    QVERIFY(manager.interfaces().isEmpty());
    QVERIFY(manager.userDnsArguments().isEmpty());
}

void TestDnsManager::vpnDnsSetOutsideTheTunnelOnly_data()
{
    QTest::addColumn<Passes>("passes");
    QTest::addColumn<bool>("set");

    QTest::newRow("user's own servers") << Passes { { { lan, "Ethernet", { "192.168.1.1" }, false } },
        { { lan, "Ethernet", { "2001:db8::53" }, false } } }
                                        << false;
    // A VPN server address among a LAN connection's IPv4 servers counts as set, even alongside
    // another server.
    QTest::newRow("VPN IPv4 server on the LAN") << Passes { { { lan, "Ethernet", { "8.8.8.8", "172.16.0.1" }, false } },
        { { lan, "Ethernet", {}, false } } } << true;
    QTest::newRow("VPN IPv6 server on the LAN")
        << Passes { { { lan, "Ethernet", {}, false } }, { { lan, "Ethernet", { "fd00:dead:beef:cafe::1" }, false } } }
        << true;
    QTest::newRow("VPN server on the TAP adapter only")
        << Passes { { { tap, "VPN", { "172.16.0.1" }, true } }, { { tap, "VPN", { "fd00:dead:beef:cafe::1" }, true } } }
        << false;
    QTest::newRow("only an exact match counts")
        << Passes { { { lan, "Ethernet", { "172.16.0.10" }, false } }, { { lan, "Ethernet", {}, false } } } << false;
}

void TestDnsManager::vpnDnsSetOutsideTheTunnelOnly()
{
    QFETCH(Passes, passes);
    QFETCH(bool, set);

    DnsManager manager(nullptr, readerOf(passes));
    QCOMPARE(manager.isVpnDnsSet(), set);
}

void TestDnsManager::logLines()
{
    DnsManager manager(nullptr,
        readerOf({ { { lan, "Ethernet 2", { "10.0.0.1", "10.0.0.2" }, false }, { tap, "VPN", {}, true } },
            { { lan, "Ethernet 2", { "2001:db8::1" }, false }, { tap, "VPN", {}, true } } }));
    // One info line per connection, in order, with servers comma-separated in parentheses;
    // ignoreMessage also makes the test fail if a line is missing.
    QTest::ignoreMessage(QtInfoMsg,
        qPrintable(QStringLiteral("DnsManager: ID: %1, name: 'Ethernet 2', VPN connection: 'false', IPv4 DNS: "
                                  "(10.0.0.1, 10.0.0.2), IPv6 DNS: (2001:db8::1)")
                       .arg(lan)));
    QTest::ignoreMessage(QtInfoMsg,
        qPrintable(QStringLiteral("DnsManager: ID: %1, name: 'VPN', VPN connection: 'true', IPv4 DNS: (), IPv6 DNS: ()")
                       .arg(tap)));
    manager.update();
}

void TestDnsManager::helperCommandFrame()
{
    FakeService service;
    // The controller connects to the fake service's loopback port.
    ServiceController controller(true, nullptr, service.port(), 100);
    DnsManager manager(nullptr,
        readerOf(
            { { { lan, "Ethernet", { "10.0.0.1" }, false } }, { { lan, "Ethernet", { "2001:db8::1" }, false } } }));
    manager.refresh();
    ServiceProcess dns(QStringLiteral("dns"));

    dns.start(QStringList { DnsManager::dnsHelperPath(), QStringLiteral("vpn") }
        + manager.vpnDnsArguments(DnsManager::vpnIpv4Dns, QString()));
    dns.start(QStringList { DnsManager::dnsHelperPath(), QStringLiteral("user") } + manager.userDnsArguments());

    // The expected helper path is the test binary's directory plus "/dns", quoted like each
    // argument in the frame.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/dns");
    // QTRY_COMPARE keeps polling while the event loop runs, since frames arrive asynchronously;
    // the connection's init frame must come before both start frames.
    QTRY_COMPARE(service.commands,
        QStringList({ QStringLiteral("init: connection"),
            QStringLiteral("start: \"%1\" \"vpn\" \"%2@172.16.0.1,\"").arg(helper, lan),
            QStringLiteral("start: \"%1\" \"user\" \"%2@10.0.0.1,2001:db8::1\"").arg(helper, lan) }));
}

QTEST_GUILESS_MAIN(TestDnsManager)
#include "tst_dnsmanager.moc"
