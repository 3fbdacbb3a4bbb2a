/*
 * Checks how network adapters are found. Platform::parseRoutePrint is run on a stored "route
 * print" listing in VPN-only mode and in network mode. OpenVpnNetworkInterfaces is then run on the
 * live machine, and every adapter it finds must be logged.
 */
#include "platform/NetworkInterfaceList.h"
#include "vpn/OpenVpnNetworkInterfaces.h"

#include <QFile>
#include <QtTest>

// Registers the list type so that it can be a QTest data column.
Q_DECLARE_METATYPE(NetworkInterfaces)

class TestOpenVpnNetworkInterfaces : public QObject {
    Q_OBJECT

private slots:
    void routePrintInterfaceList_data();
    void routePrintInterfaceList();
    void networkModeListsAdaptersWithoutLoopback();
};

void TestOpenVpnNetworkInterfaces::routePrintInterfaceList_data()
{
    QTest::addColumn<bool>("vpnOnly");
    QTest::addColumn<NetworkInterfaces>("expected");

    const NetworkInterface tap { QStringLiteral("TAP-Windows Adapter V9"), 17 };
    const NetworkInterface ethernet { QStringLiteral("Intel(R) Ethernet Connection I219-V"), 12 };
    const NetworkInterface secondTap { QStringLiteral("TAP-Windows Adapter V9 #2"), 23 };
    // Loopback lines, a description left empty and the route table rows never make an entry.
    QTest::newRow("VPN only: two TAP adapters in listing order") << true << NetworkInterfaces { tap, secondTap };
    // Network mode keeps the listing order, so the Ethernet adapter (index 12) sits between the
    // two TAP adapters (17 and 23).
    QTest::newRow("network mode: every adapter") << false << NetworkInterfaces { tap, ethernet, secondTap };
}

void TestOpenVpnNetworkInterfaces::routePrintInterfaceList()
{
    QFETCH(bool, vpnOnly);
    QFETCH(NetworkInterfaces, expected);

    // TEST_DATA_DIR comes from the build, so the fixture is found wherever the test binary runs.
    QFile fixture(QStringLiteral(TEST_DATA_DIR "/vpn/route-print.txt"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'));
    const NetworkInterfaces parsed = Platform::parseRoutePrint(lines, vpnOnly);
    // The sizes are compared first, so that at(i) below stays in range for both lists.
    QCOMPARE(parsed.size(), expected.size());
    for (int i = 0; i < parsed.size(); ++i) {
        QCOMPARE(parsed.at(i).name, expected.at(i).name);
        QCOMPARE(parsed.at(i).index, expected.at(i).index);
    }
}

void TestOpenVpnNetworkInterfaces::networkModeListsAdaptersWithoutLoopback()
{
    OpenVpnNetworkInterfaces discovery;
    discovery.refresh(false);
    const NetworkInterfaces found = discovery.interfaces();
    // Depends on the machine having at least one adapter that is not loopback.
    QVERIFY(!found.isEmpty());
    for (const NetworkInterface &entry : found) {
        QVERIFY(entry.index > 0);
        QVERIFY(entry.name != QLatin1String("lo"));
        // Each found entry must be logged once in exactly this form; an expected message that
        // never arrives fails the test.
        QTest::ignoreMessage(QtInfoMsg,
            qPrintable(QStringLiteral("NetworkInterfaces: Detected network interface, "
                                      "id: %1, name: '%2'")
                           .arg(entry.index)
                           .arg(entry.name)));
    }
    discovery.logInterfaces();
}

QTEST_GUILESS_MAIN(TestOpenVpnNetworkInterfaces)
#include "tst_openvpnnetworkinterfaces.moc"
