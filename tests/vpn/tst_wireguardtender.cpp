/*
 * Tests the tunnel helper's parts against the client's parts. TunnelConfig parses the text that
 * WireGuardClient::configText writes, and Reporter's size and status text is read back by
 * ConnectionStatistics and over a TCP socket. RingLog files are read back by WireGuardLogger.
 * clientConfig gives one valid configuration that each refusal case edits with a single string
 * change, so each error comes from that one change.
 */
#include "Reporter.h"
#include "RingLog.h"
#include "TunnelConfig.h"

#include "api/Account.h"
#include "vpn/ConnectionStatistics.h"
#include "vpn/WireGuardClient.h"
#include "vpn/WireGuardLogger.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// The tunnel helper's pieces, checked against what the client writes and reads.
namespace {
const QString privateKey = QStringLiteral("yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=");
const QString publicKey = QStringLiteral("HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw=");

// Builds the text from a fixed account and endpoint host; the parsed values checked below, such as
// the /32 prefix, the DNS server and port 55888, are the ones this text yields.
QString clientConfig()
{
    Account account;
    account.id = 7;
    account.wgIp = QStringLiteral("10.66.0.2");
    account.wgPrivateKey = privateKey;
    account.serverPublicKey = publicKey;
    return WireGuardClient::configText(account, QStringLiteral("vpn.example.net"));
}
} // namespace

class TestWireGuardTender : public QObject {
    Q_OBJECT

private slots:
    void clientConfigIsAccepted();
    void badConfigIsRefused_data();
    void badConfigIsRefused();
    void sizeTextReadsBackInTheClient_data();
    void sizeTextReadsBackInTheClient();
    void errorTextKeepsThreeParts();
    void ringLogReadsBackInTheClient();
    void ringLogDoesNotFollowLinks();
};

void TestWireGuardTender::clientConfigIsAccepted()
{
    QString error;
    const TunnelConfig config = TunnelConfig::parse(clientConfig(), &error);
    QCOMPARE(error, QString());
    QCOMPARE(config.privateKey, privateKey);
    QCOMPARE(config.address, QStringLiteral("10.66.0.2/32"));
    QCOMPARE(config.dnsServers, QStringList { QStringLiteral("172.16.0.1") });
    QCOMPARE(config.peerPublicKey, publicKey);
    QCOMPARE(config.allowedIps, QStringList({ QStringLiteral("0.0.0.0/0"), QStringLiteral("::/0") }));
    QCOMPARE(config.endpointHost, QStringLiteral("vpn.example.net"));
    QCOMPARE(config.endpointPort, quint16(55888));
    // Address and DNS are for ip and the resolver; wg refuses them.
    QCOMPARE(config.wgConfText(),
        QStringLiteral("[Interface]\nPrivateKey = %1\n\n[Peer]\nPublicKey = %2\nAllowedIPs = 0.0.0.0/0, ::/0\n"
                       "Endpoint = vpn.example.net:55888\nPersistentKeepalive = 25\n")
            .arg(privateKey, publicKey));
}

void TestWireGuardTender::badConfigIsRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("error");

    const QString unexpected = QStringLiteral("Unexpected or bad setting on line %1");
    QTest::newRow("command hook") << QStringLiteral("DNS = 172.16.0.1")
                                  << QStringLiteral("DNS = 172.16.0.1\nPostUp = touch /tmp/x") << unexpected.arg(5);
    QTest::newRow("key with extra text") << privateKey << privateKey + QStringLiteral(" x") << unexpected.arg(2);
    QTest::newRow("address without prefix")
        << QStringLiteral("10.66.0.2/32") << QStringLiteral("10.66.0.2") << unexpected.arg(3);
    QTest::newRow("bad DNS server") << QStringLiteral("172.16.0.1") << QStringLiteral("172.16.0.1; reboot")
                                    << QStringLiteral("Bad DNS server '172.16.0.1; reboot'");
    QTest::newRow("bad allowed network") << QStringLiteral("::/0") << QStringLiteral("::/129")
                                         << QStringLiteral("Bad allowed network '::/129'");
    // Only the port changes, and the message shows the endpoint as host:port.
    QTest::newRow("endpoint port 0") << QStringLiteral(":55888") << QStringLiteral(":0")
                                     << QStringLiteral("Bad endpoint 'vpn.example.net:0'");
    QTest::newRow("endpoint option-like host")
        << QStringLiteral("vpn.example.net") << QStringLiteral("-vpn") << QStringLiteral("Bad endpoint '-vpn:55888'");
    QTest::newRow("setting before a section")
        << QStringLiteral("[Interface]\n") << QString() << QStringLiteral("Line 1 is not a setting");
    // Deleting the peer key line leaves text that parses line by line but lacks a required value.
    QTest::newRow("no peer key") << QStringLiteral("PublicKey = ") + publicKey << QString()
                                 << QStringLiteral("Incomplete configuration");
}

void TestWireGuardTender::badConfigIsRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, error);
    QString text = clientConfig();
    // This check proves the changed text actually occurs; replace then acts on every occurrence.
    QVERIFY(text.contains(from));
    text.replace(from, to);
    QString found;
    TunnelConfig::parse(text, &found);
    QCOMPARE(found, error);
}

void TestWireGuardTender::sizeTextReadsBackInTheClient_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << quint64(0) << QStringLiteral("0 B");
    QTest::newRow("just below a KiB") << quint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("one KiB") << quint64(1024) << QStringLiteral("1.00 KiB");
    QTest::newRow("one and a half KiB") << quint64(1536) << QStringLiteral("1.50 KiB");
    // 1048575 stays under the MiB step, so it shows as 1024.00 KiB and reads back as 1048576, one
    // byte off.
    QTest::newRow("just below a MiB") << quint64(1048575) << QStringLiteral("1024.00 KiB");
    QTest::newRow("five MiB") << quint64(5) * 1024 * 1024 << QStringLiteral("5.00 MiB");
    QTest::newRow("three GiB") << (quint64(3) << 30) << QStringLiteral("3.00 GiB");
    QTest::newRow("two TiB") << (quint64(2) << 40) << QStringLiteral("2.00 TiB");
}

void TestWireGuardTender::sizeTextReadsBackInTheClient()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(Reporter::sizeText(bytes), text);
    // Two decimals: the client reads the value back within half a percent.
    const quint64 read = ConnectionStatistics(text, text).received;
    // The tolerance is bytes/200 + 1: for 1048575 that is 5243 + 1 = 5244, well above the one-byte
    // difference.
    QVERIFY2(read <= bytes + bytes / 200 + 1 && read + bytes / 200 + 1 >= bytes, qPrintable(QString::number(read)));
}

void TestWireGuardTender::errorTextKeepsThreeParts()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    Reporter reporter;
    QVERIFY(reporter.connectToClient(server.serverPort()));
    QVERIFY(server.waitForNewConnection(10000));
    QTcpSocket *socket = server.nextPendingConnection();

    // The colon inside the endpoint becomes a space both in the log and on the wire, so the
    // STATE:ERROR line keeps exactly three colon-separated parts.
    QTest::ignoreMessage(QtCriticalMsg, "Reporter: Bad endpoint 'x 0'");
    reporter.error(QStringLiteral("Bad endpoint 'x:0'"));
    reporter.byteCount(1536, 10);
    reporter.connected();
    const QByteArray expected(">STATE:ERROR:Bad endpoint 'x 0'\n>BYTECOUNT:1.50 KiB, 10 B\n>STATE:CONNECTED\n");
    QByteArray heard;
    // Data may arrive in pieces, so reading stops once the expected length is heard or a wait
    // times out after ten seconds.
    while (heard.size() < expected.size() && socket->waitForReadyRead(10000))
        heard += socket->readAll();
    QCOMPARE(heard, expected);
}

void TestWireGuardTender::ringLogReadsBackInTheClient()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.bin"));
    // With two slots, the third append wraps around and overwrites slot 0, while the file stays at
    // header plus two records.
    RingLog ringLog(path, 2);
    // This is 1700000000 seconds after the epoch, which the lines below show as 2023-11-14
    // 22:13:20 UTC.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // 511 bytes and a character of three: the cut must not split it.
    const QString longText = QString(511, QLatin1Char('a')) + QStringLiteral("✓");
    QVERIFY(ringLog.append(QStringLiteral("first"), time));
    QVERIFY(ringLog.append(QStringLiteral("second"), time));
    QVERIFY(ringLog.append(longText, time));
    QCOMPARE(QFileInfo(path).size(), qint64(RingLog::headerSize + 2 * RingLog::recordSize));

    WireGuardLogger logger;
    QSignalSpy lines(&logger, &WireGuardLogger::lineReaded);
    logger.setFileName(path);
    logger.readAvailable();
    // There are two lines, not three: the first entry was overwritten. The long entry keeps its
    // 511 'a's and drops the three-byte character whole.
    QCOMPARE(lines.count(), 2);
    // Slot order: the third entry took the first entry's slot.
    QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("2023-11-14 22:13:20 ") + QString(511, QLatin1Char('a')));
    QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("2023-11-14 22:13:20 second"));
}

void TestWireGuardTender::ringLogDoesNotFollowLinks()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    const QString path = dir.filePath(QStringLiteral("log.bin"));
    // log.bin is a symbolic link to another file that holds "kept".
    QVERIFY(QFile::link(target, path));

    RingLog ringLog(path);
    // append must refuse the link rather than write through it; the read below shows the target's
    // contents untouched.
    QVERIFY(!ringLog.append(QStringLiteral("entry")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestWireGuardTender)
#include "tst_wireguardtender.moc"
