/*
 * Checks the OpenVPN configuration that OpenVpnClient writes for each protocol, and the protocol
 * names that OpenVpnConfig::protocolName returns. The data function builds the exact lines the
 * client must add for every mix of protocol, IPv6 and debug mode. The test function writes a
 * configuration and reads the file back. It then checks the fixed head, the added block, the CR LF
 * count and the inline key and certificate blocks at the end. Debug mode is global, so cleanup
 * turns it off after each row.
 */
#include "common/DebugMode.h"
#include "deployment/Deployment.h"
#include "platform/OpenVpnOptions.h"
#include "service/ServiceController.h"
#include "vpn/OpenVpnClient.h"
#include "vpn/OpenVpnConfig.h"

#include <QFile>
#include <QtTest>

namespace {
// Reads the file as Latin-1 text. An unopenable file gives an empty string, so the checks that
// follow fail instead of crashing.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

// The deployment text as it sits inside an inline block.
QString block(const QByteArray &deploymentText)
{
    // Inline blocks use LF only and carry no leading or trailing whitespace, so the deployment
    // text is normalised the same way before it is compared.
    return QString::fromUtf8(deploymentText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
}
} // namespace

class TestOpenVpnConfig : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void configurationPerProtocol_data();
    void configurationPerProtocol();
    void unknownProtocolHasNoConfiguration();
    void protocolNames_data();
    void protocolNames();
};

void TestOpenVpnConfig::initTestCase()
{
    // Test mode keeps the client's config and log paths out of the user's real standard locations.
    QStandardPaths::setTestModeEnabled(true);
}

void TestOpenVpnConfig::cleanup()
{
    setDebugMode(false);
}

void TestOpenVpnConfig::configurationPerProtocol_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("ipv6Enabled");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QStringList>("lines");

    const QStringList dnsLines { QStringLiteral("register-dns"), QStringLiteral("dhcp-renew"),
        QStringLiteral("block-outside-dns") };
    const QStringList udpLines { QStringLiteral("mute-replay-warnings"), QStringLiteral("replay-window 256") };
    const QStringList ipv6Filters { QStringLiteral("pull-filter ignore ifconfig-ipv6"),
        QStringLiteral("pull-filter ignore route-ipv6"), QStringLiteral("pull-filter ignore 'redirect-gateway ipv6'") };
    const QString udpRemote = QStringLiteral("remote 198.51.100.7 1194 udp");
    const QString tcpRemote = QStringLiteral("remote 198.51.100.7 1194 tcp");
    const QString stealthRemote = QStringLiteral("remote 127.0.0.1 1194 tcp");

    struct Row {
        const char *name;
        int protocol;
        QString remote;
        QStringList protocolLines;
    };
    // Three protocols times IPv6 off and on times debug off and on gives twelve rows. Only UDP
    // adds the replay lines, and only stealth dials the local end at 127.0.0.1.
    const Row rows[] = { { "udp", OpenVpnConfig::Udp, udpRemote, udpLines },
        { "tcp", OpenVpnConfig::Tcp, tcpRemote, {} }, { "stealth", OpenVpnConfig::Stealth, stealthRemote, {} } };
    for (const Row &row : rows) {
        for (const bool ipv6Enabled : { false, true }) {
            for (const bool debug : { false, true }) {
                // Verbosity is the first added line: 6 in debug mode and 3 otherwise. The
                // compatibility, DNS and protocol lines follow in that order.
                QStringList lines { QStringLiteral("verb %1").arg(debug ? 6 : 3) };
                lines << Platform::openVpnCompatibilityLines() << dnsLines << row.protocolLines;
                // The three IPv6 pull filters are added only when IPv6 is off, so pushed IPv6
                // addresses and routes are ignored.
                if (!ipv6Enabled)
                    lines << ipv6Filters;
                QTest::addRow("%s, ipv6 %s, %s", row.name, ipv6Enabled ? "on" : "off", debug ? "debug" : "normal")
                    << row.protocol << ipv6Enabled << debug << row.remote << lines;
            }
        }
    }
}

void TestOpenVpnConfig::configurationPerProtocol()
{
    QFETCH(int, protocol);
    QFETCH(bool, ipv6Enabled);
    QFETCH(bool, debug);
    QFETCH(QString, remote);
    QFETCH(QStringList, lines);

    // The controller is built before the client and lives as long as the client does.
    ServiceController controller(false);
    setDebugMode(debug);
    OpenVpnClient client;
    VpnConnectionData data;
    data.server = QStringLiteral("198.51.100.7");
    data.port = 1194;
    data.protocol = protocol;
    data.ipv6Enabled = ipv6Enabled;
    client.setConnectionData(data);

    QVERIFY(client.prepareConfig());
    const QString text = readFile(client.configFilePath());
    // Each added line ends with CR LF, the last one included. For example, four lines give three
    // joins plus one trailing CR LF, which is four.
    const QString added = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");

    const bool stealth = protocol == OpenVpnConfig::Stealth;
    QString head = QStringLiteral("client\ndev tun\n");
    // Stealth configurations carry no management line, so the remote line follows "dev tun"
    // directly.
    if (!stealth)
        head += QStringLiteral("management 127.0.0.1 61973\n");
    head += remote + QStringLiteral("\nauth-user-pass\n");
    QVERIFY2(text.startsWith(head), qPrintable(text.left(200)));
    // The added block sits between the compress line and the tls-crypt block, with a blank line on
    // each side.
    QVERIFY(text.contains(QStringLiteral("\ncompress lz4-v2\n\n") + added + QStringLiteral("\n\n<tls-crypt>\n")));
    // Only the added lines end with CR LF.
    QCOMPARE(text.count(QStringLiteral("\r\n")), lines.size());
    // Neither the "<SERVER>" token nor "@OPENVPN" may remain anywhere in the written text.
    QVERIFY(!text.contains(QLatin1Char('<') + QStringLiteral("SERVER>")));
    QVERIFY(!text.contains(QStringLiteral("@OPENVPN")));
    // The file ends with the static key and then the CA certificate, each inside its own tag pair
    // and each followed by a blank line.
    QVERIFY(text.endsWith(QStringLiteral("<tls-crypt>\n") + block(Deployment::openVpnStaticKey())
        + QStringLiteral("\n\n</tls-crypt>\n\n<ca>\n") + block(Deployment::openVpnCaCertificate())
        + QStringLiteral("\n\n</ca>\n")));
}

void TestOpenVpnConfig::unknownProtocolHasNoConfiguration()
{
    ServiceController controller(false);
    OpenVpnClient client;
    VpnConnectionData data;
    data.server = QStringLiteral("198.51.100.7");
    data.protocol = OpenVpnConfig::WireGuard;
    client.setConnectionData(data);
    // An OpenVPN client given the WireGuard protocol logs a critical message, refuses to prepare a
    // configuration and reports no config path.
    QTest::ignoreMessage(QtCriticalMsg, "OpenVpnClient: Unknown protocol");
    QVERIFY(!client.prepareConfig());
    QCOMPARE(client.configFilePath(), QString());
}

void TestOpenVpnConfig::protocolNames_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<QString>("name");

    QTest::newRow("udp") << 0 << false << QStringLiteral("OpenVPN (UDP)");
    QTest::newRow("tcp lower case") << 1 << true << QStringLiteral("openvpn (tcp)");
    QTest::newRow("stealth") << 2 << false << QStringLiteral("Stealth");
    QTest::newRow("wireguard") << 3 << false << QStringLiteral("WireGuard");
    // Numbers outside 0 to 3, such as 4 or -1, have no name and give an empty string whatever the
    // case flag says.
    QTest::newRow("unknown") << 4 << false << QString();
    QTest::newRow("negative") << -1 << true << QString();
}

void TestOpenVpnConfig::protocolNames()
{
    QFETCH(int, protocol);
    QFETCH(bool, lowerCase);
    QFETCH(QString, name);
    QCOMPARE(OpenVpnConfig::protocolName(protocol, lowerCase), name);
}

QTEST_GUILESS_MAIN(TestOpenVpnConfig)
#include "tst_openvpnconfig.moc"
