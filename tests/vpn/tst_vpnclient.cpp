/*
 * Checks VpnClient's static helpers and where the VPN log goes. formatBytes turns byte counts into
 * binary-unit text with one decimal. insertAdditionalData replaces each marker with the given
 * lines, each ending in CR LF. The VPN log must sit next to the application log, under the same
 * name with "-app" changed to "-vpn".
 */
#include "common/Logger.h"
#include "service/ServiceController.h"
#include "vpn/OpenVpnClient.h"

#include <QFileInfo>
#include <QtTest>

class TestVpnClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void formatBytes_data();
    void formatBytes();
    void additionalDataEndsEveryLineWithCrLf();
    void tunnelLogLiesBesideClientLog();
};

void TestVpnClient::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestVpnClient::formatBytes_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");

    // Zero is shown as "0" with no unit, while any count below 1024 is shown in whole bytes.
    QTest::newRow("zero has no unit") << quint64(0) << QStringLiteral("0");
    QTest::newRow("one byte") << quint64(1) << QStringLiteral("1B");
    QTest::newRow("below KiB") << quint64(1023) << QStringLiteral("1023B");
    QTest::newRow("one KiB") << quint64(1024) << QStringLiteral("1.0KiB");
    QTest::newRow("one and a half KiB") << quint64(1536) << QStringLiteral("1.5KiB");
    // 1048575 is 1023.999 KiB. It is still below one MiB, so it stays in KiB, and rounding to one
    // decimal gives "1024.0KiB".
    QTest::newRow("below MiB") << quint64(1048575) << QStringLiteral("1024.0KiB");
    QTest::newRow("one MiB") << quint64(1048576) << QStringLiteral("1.0MiB");
    QTest::newRow("GiB") << quint64(1073741824) * 3 << QStringLiteral("3.0GiB");
    QTest::newRow("TiB") << quint64(1099511627776) * 2 << QStringLiteral("2.0TiB");
    // 2^64 - 1 bytes divided by 2^40 is just under 2^24, and one decimal rounds it up to
    // 16777216.0 TiB. TiB is the largest unit.
    QTest::newRow("largest") << ~quint64(0) << QStringLiteral("16777216.0TiB");
}

void TestVpnClient::formatBytes()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(VpnClient::formatBytes(bytes), text);
}

void TestVpnClient::additionalDataEndsEveryLineWithCrLf()
{
    QString text = QStringLiteral("a\n<ADDITIONAL_DATA>\nb\n<ADDITIONAL_DATA>");
    VpnClient::insertAdditionalData({ QStringLiteral("x"), QStringLiteral("y") }, text);
    // Every marker is replaced, and every inserted line, the last one included, ends with CR LF.
    // The text around the markers keeps its LF endings.
    QCOMPARE(text, QStringLiteral("a\nx\r\ny\r\n\nb\nx\r\ny\r\n"));
}

void TestVpnClient::tunnelLogLiesBesideClientLog()
{
    ServiceController controller(false);
    OpenVpnClient client;
    const QString appLog = Logger::instance()->logFilePath();
    QVERIFY(QFileInfo(appLog).fileName().endsWith(QStringLiteral("-app.log")));
    const QString vpnLog = client.vpnLogFilePath();
    QCOMPARE(QFileInfo(vpnLog).dir(), QFileInfo(appLog).dir());
    QCOMPARE(QFileInfo(vpnLog).fileName(),
        QFileInfo(appLog).fileName().replace(QStringLiteral("-app"), QStringLiteral("-vpn")));
}

QTEST_GUILESS_MAIN(TestVpnClient)
#include "tst_vpnclient.moc"
