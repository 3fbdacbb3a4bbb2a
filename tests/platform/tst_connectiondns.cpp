/*
 * Tests the parsers and queries behind per-connection DNS server discovery. Two parsers are fed
 * fixed command and config text, some loaded from data files under TEST_DATA_DIR. A final test
 * reads the live machine, comparing the IPv4 and IPv6 passes with each other and with the
 * interface list.
 */
#include "platform/ConnectionDns.h"
#include "platform/NetworkInterfaceList.h"

#include <QHostAddress>

#include <QFile>
#include <QtTest>

class TestConnectionDns : public QObject {
    Q_OBJECT

private slots:
    void wmicGuids_data();
    void wmicGuids();
    void resolvConfServers_data();
    void resolvConfServers();
    void machineConnections();
};

namespace {
QByteArray fixture(const char *name)
{
    // TEST_DATA_DIR is a string-literal macro joined to the path at compile time.
    QFile file(QStringLiteral(TEST_DATA_DIR "/platform/") + QLatin1String(name));
    // A fixture that can't be opened turns into empty input instead of failing the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestConnectionDns::wmicGuids_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("guids");

    QTest::newRow("listing with header and carriage returns")
        << fixture("wmic-nic-guid.txt")
        << QStringList { "{8C1A2B3D-0000-4E5F-9A7B-1C2D3E4F5A6B}", "{2F5D0C1E-AAAA-4B4B-8C8C-0D0E0F101112}" };
    // A GUID is taken only from a line whose first character is the opening brace.
    QTest::newRow("brace not first") << QByteArray("x{1234}\n") << QStringList();
    QTest::newRow("no output") << QByteArray() << QStringList();
}

void TestConnectionDns::wmicGuids()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, guids);
    // The result is compared as a set, so order and repeated GUIDs in the output don't matter.
    const QSet<QString> expected(guids.cbegin(), guids.cend());
    QCOMPARE(Platform::parseWmicGuids(output), expected);
}

void TestConnectionDns::resolvConfServers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("servers");

    QTest::newRow("comments, blanks and other keywords")
        << fixture("resolv.conf") << QStringList { "192.168.1.1", "2001:db8::53", "fe80::1%eth0" };
    QTest::newRow("last line without line feed")
        << QByteArray("nameserver 10.0.0.1\nnameserver 10.0.0.2") << QStringList { "10.0.0.1", "10.0.0.2" };
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestConnectionDns::resolvConfServers()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, servers);
    QCOMPARE(Platform::parseResolvConfServers(text), servers);
}

// Read-only look at this machine: each family pass lists the same connections, with servers of that family only.
void TestConnectionDns::machineConnections()
{
    const QVector<Platform::ConnectionDns> ipv4 = Platform::connectionDns(Platform::DnsFamily::Ipv4);
    const QVector<Platform::ConnectionDns> ipv6 = Platform::connectionDns(Platform::DnsFamily::Ipv6);
    QCOMPARE(ipv4.size(), ipv6.size());
    // Each pass must hold one entry per interface reported by listNetworkInterfaces(false).
    QCOMPARE(ipv4.size(), Platform::listNetworkInterfaces(false).size());
    for (int i = 0; i < ipv4.size(); ++i) {
        // Entries are matched by position, so both passes must list connections in the same order.
        QCOMPARE(ipv4.at(i).id, ipv6.at(i).id);
        for (const QString &server : ipv4.at(i).servers)
            QCOMPARE(QHostAddress(server).protocol(), QAbstractSocket::IPv4Protocol);
        for (const QString &server : ipv6.at(i).servers)
            QCOMPARE(QHostAddress(server).protocol(), QAbstractSocket::IPv6Protocol);
    }
}

// No QCoreApplication is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestConnectionDns)
#include "tst_connectiondns.moc"
