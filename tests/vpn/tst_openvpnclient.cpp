/*
 * Drives OpenVpnClient through whole tunnel sessions. FakeService stands in for the service that
 * launches programs, and a local TCP socket plays the OpenVPN management interface. Each test gets
 * a fresh service and ServiceController from init(), starts the client and reads the management
 * port from the start command the service received. It then dials in and alternates the management
 * lines it sends with the exact bytes it expects back. Process reports such as started: and
 * finished: are injected through the fake service, and state changes are recorded by a QSignalSpy.
 * Every log message is captured, so the order of the client's logging and the absence of secrets
 * can be checked.
 */
#include "FakeService.h"
#include "common/Logger.h"
#include "platform/TcpSocketOwner.h"
#include "service/ServiceController.h"
#include "vpn/OpenVpnClient.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
// Holds a backslash and a double quote, so the password command must escape both; its "Qz" tail is
// searched for in the logs to prove the password is never written out.
const QString password = QStringLiteral("p4\\ss\"Qz");

// Function-local static holding every message since init() last cleared it.
QStringList &capturedLogs()
{
    static QStringList lines;
    return lines;
}

// The handler that was active before the logger was created; captureLog forwards to it.
QtMessageHandler testHandler = nullptr;

// Records the message text, then passes it on so the test framework still sees and checks it;
// relies on initTestCase having set testHandler first.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedLogs() << message;
    testHandler(type, context, message);
}
} // namespace

class TestOpenVpnClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sessionFromStartToStop_data();
    void sessionFromStartToStop();
    void pushedDnsServers_data();
    void pushedDnsServers();
    void unreadableAssignedAddressIsSkipped();
    void blankLineDoesNotHoldBackTheNext();
    void bannerVersions_data();
    void bannerVersions();
    void wrongPasswordEndsWithoutReconnection();
    void crashExitReconnects();
    void exitAnnouncementWithoutProcessEnd_data();
    void exitAnnouncementWithoutProcessEnd();
    void stopWithoutManagementConnectionKills();
    void emptyServerIsError();
    void peerWithoutServiceRightsIsRefused();

private:
    void startClient(int sigTermTimeout = 60000, bool trustOwnProcess = true);
    void dialIn();
    void peerSays(const QByteArray &line);
    QByteArray peerHears(int size);
    QList<ConnectionState::Id> states() const;
    void fakeRunningOpenVpn();

    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<ServiceController> m_controller;
    std::unique_ptr<OpenVpnClient> m_client;
    std::unique_ptr<QSignalSpy> m_states;
    std::unique_ptr<QTcpSocket> m_peer;
    std::unique_ptr<QProcess> m_fakeOpenVpn;
    VpnConnectionData m_data;
};

void TestOpenVpnClient::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<ConnectionState::Id>();
    // The logger replaces the message handler; the test's own one must keep seeing every line.
    testHandler = qInstallMessageHandler(nullptr);
    Logger::instance();
    // Installed last, so each message reaches captureLog and, through it, the handler saved before
    // the logger was created.
    qInstallMessageHandler(captureLog);
}

void TestOpenVpnClient::init()
{
    // Cleared per test, so log checks only see lines from the current test.
    capturedLogs().clear();
    m_service = std::make_unique<FakeService>();
    m_controller = std::make_unique<ServiceController>(true, nullptr, m_service->port(), 3000);
    // Waits until the controller has announced its connection to the fake service, so later start
    // commands travel over a ready link.
    QTRY_VERIFY(m_service->commands.contains(QStringLiteral("init: connection")));
    // Reset each time so a data row's changes, such as ipv6Enabled, do not carry into the next
    // test.
    m_data = VpnConnectionData();
    m_data.userName = QStringLiteral("alice");
    m_data.password = password;
    m_data.server = QStringLiteral("198.51.100.7");
    m_data.port = 1194;
    m_data.protocol = 0;
    m_data.autoReconnect = true;
}

void TestOpenVpnClient::cleanup()
{
    m_peer.reset();
    m_states.reset();
    m_client.reset();
    m_controller.reset();
    m_service.reset();
    if (m_fakeOpenVpn) {
        m_fakeOpenVpn->kill();
        m_fakeOpenVpn->waitForFinished();
        m_fakeOpenVpn.reset();
    }
}

// sigTermTimeout is handed to the client constructor. With trustOwnProcess the management peer
// check accepts this test process; otherwise the client keeps its default check, which
// peerWithoutServiceRightsIsRefused relies on.
void TestOpenVpnClient::startClient(int sigTermTimeout, bool trustOwnProcess)
{
    m_client = std::make_unique<OpenVpnClient>(nullptr, 0, sigTermTimeout);
    if (trustOwnProcess)
        m_client->setManagementPeerCheck(&ownProcessPeer);
    m_states = std::make_unique<QSignalSpy>(m_client.get(), &VpnClient::connectionStateChanged);
    m_client->setConnectionData(m_data);
    QVERIFY(m_client->connectToServer());
    // Returns only once the fake service has received the start command for the tunnel program.
    QTRY_VERIFY(!m_service->commandStarting(QStringLiteral("start: \"") + m_client->programPath()).isEmpty());
}

// Takes the port from the start command: the token after "--management" is the host and the next
// one is the port. Index 0 is the program path, so a match must be above 0.
void TestOpenVpnClient::dialIn()
{
    const QStringList tokens
        = commandTokens(m_service->commandStarting(QStringLiteral("start: \"") + m_client->programPath()));
    const int management = tokens.indexOf(QStringLiteral("--management"));
    QVERIFY(management > 0);
    m_peer = std::make_unique<QTcpSocket>();
    m_peer->connectToHost(QHostAddress::LocalHost, tokens.value(management + 2).toUShort());
    QVERIFY(m_peer->waitForConnected());
}

void TestOpenVpnClient::peerSays(const QByteArray &line)
{
    // Each line ends in a newline and is flushed so the client gets it now rather than at the next
    // event loop turn.
    m_peer->write(line + '\n');
    m_peer->flush();
}

// Reads exactly size bytes, waiting for more as needed. The spy exists before the first read, so
// data arriving between a read and a wait is not missed. If a wait times out, fewer bytes are
// returned and the comparison fails instead of hanging.
QByteArray TestOpenVpnClient::peerHears(int size)
{
    QSignalSpy readyRead(m_peer.get(), &QTcpSocket::readyRead);
    QByteArray heard = m_peer->read(size);
    while (heard.size() < size && readyRead.wait())
        heard += m_peer->read(size - heard.size());
    return heard;
}

// Only the first argument of each connectionStateChanged emission; tests read the message and flag
// arguments through m_states directly.
QList<ConnectionState::Id> TestOpenVpnClient::states() const
{
    QList<ConnectionState::Id> ids;
    for (const QList<QVariant> &arguments : qAsConst(*m_states))
        ids << arguments.at(0).value<ConnectionState::Id>();
    return ids;
}

// The client asks the process list whether openvpn runs; this stand-in carries that name.
void TestOpenVpnClient::fakeRunningOpenVpn()
{
    m_fakeOpenVpn = std::make_unique<QProcess>();
    // exec -a gives sleep the process name openvpn for 600 seconds; cleanup kills it earlier.
    m_fakeOpenVpn->start(QStringLiteral("bash"), { QStringLiteral("-c"), QStringLiteral("exec -a openvpn sleep 600") });
    QVERIFY(m_fakeOpenVpn->waitForStarted());
    QTRY_VERIFY(m_client->isProgramRunning());
}

void TestOpenVpnClient::sessionFromStartToStop_data()
{
    QTest::addColumn<bool>("ipv6Enabled");
    QTest::addColumn<QString>("pushedIpv6");

    QTest::newRow("ipv6 off: IPv6 server dropped") << false << QString();
    QTest::newRow("ipv6 on") << true << QStringLiteral("fd00::2");
}

void TestOpenVpnClient::sessionFromStartToStop()
{
    QFETCH(bool, ipv6Enabled);
    QFETCH(QString, pushedIpv6);
    m_data.ipv6Enabled = ipv6Enabled;
    startClient();
    QSignalSpy assigned(m_client.get(), &VpnClient::assignedInternalIp);
    QSignalSpy dns(m_client.get(), &VpnClient::dnsServerAddressesPushed);
    QSignalSpy bytes(m_client.get(), &VpnClient::byteCountChanged);

    const QString nicbinder = m_service->commandStarting(
        QStringLiteral("start: \"") + QCoreApplication::applicationDirPath() + QStringLiteral("/nicbinder"));
    // The nicbinder start command ends with the ipv6 switch matching ipv6Enabled.
    QVERIFY(nicbinder.endsWith(
        ipv6Enabled ? QStringLiteral("\"--ipv6\" \"enable\"") : QStringLiteral("\"--ipv6\" \"disable\"")));
    const QStringList tokens
        = commandTokens(m_service->commandStarting(QStringLiteral("start: \"") + m_client->programPath()));
    // Ten tokens: program, --config and its path, --management with host and port, three flags,
    // and the log file. Token 5, the port, is chosen at run time and is left unchecked.
    QCOMPARE(tokens.size(), 10);
    QCOMPARE(tokens.at(0), m_client->programPath());
    QCOMPARE(tokens.at(1), QStringLiteral("--config"));
    QCOMPARE(tokens.at(2), m_client->configFilePath());
    // The config file must already be written when the start command goes out.
    QVERIFY(QFile::exists(tokens.at(2)));
    QCOMPARE(tokens.mid(3, 2), QStringList({ QStringLiteral("--management"), QStringLiteral("127.0.0.1") }));
    QCOMPARE(tokens.mid(6, 4),
        QStringList({ QStringLiteral("--management-query-passwords"), QStringLiteral("--management-client"),
            QStringLiteral("--log-append"), m_client->vpnLogFilePath() }));
    QVERIFY(QFile::exists(m_client->vpnLogFilePath()));
    // Reports the tunnel program as started, as the real service would.
    m_service->send(QStringLiteral("started:openvpn"));

    dialIn();
    peerSays(">INFO:OpenVPN Management Interface Version 5 -- type 'help' for more info");
    // The banner makes the client switch on state and log notifications; 16 bytes is exactly both
    // lines.
    QCOMPARE(peerHears(16), QByteArray("state on\nlog on\n"));
    peerSays(">PASSWORD:Need 'Auth' username/password");
    // The username is sent on request; the password only follows the SUCCESS line for it.
    QCOMPARE(peerHears(24), QByteArray("username 'Auth' \"alice\"\n"));
    peerSays("SUCCESS: 'Auth' username entered, but not yet verified");
    // Backslash and quote in the password each get a leading backslash inside the double quotes.
    const QByteArray escapedPassword("password 'Auth' \"p4\\\\ss\\\"Qz\"\n");
    QCOMPARE(peerHears(escapedPassword.size()), escapedPassword);

    // Two ASSIGN_IP lines arrive, but assignedInternalIp fires once, with the first address.
    peerSays(">STATE:1700000000,ASSIGN_IP,,10.8.0.2,,,,");
    // The push reply names one IPv4 and two IPv6 DNS servers; with IPv6 on the last one is
    // reported, with it off an empty string takes its place.
    peerSays(">LOG:1700000001,,PUSH: Received control message: 'PUSH_REPLY,dhcp-option DNS 10.8.0.1,route-gateway "
             "10.8.0.1,dhcp-option DNS fd00::1,dhcp-option DNS fd00::2,ifconfig 10.8.0.2 255.255.255.0,peer-id 0'");
    peerSays(">STATE:1700000002,ASSIGN_IP,,10.8.0.3,,,,");
    peerSays(">STATE:1700000003,CONNECTED,SUCCESS,10.8.0.2,198.51.100.7,1194,,");
    // CONNECTED makes the client ask for byte counts once a second.
    QCOMPARE(peerHears(12), QByteArray("bytecount 1\n"));
    peerSays(">BYTECOUNT:1024,2048");
    // A BYTECOUNT line with a single number is skipped, so three lines give two emissions.
    peerSays(">BYTECOUNT:4096");
    peerSays(">BYTECOUNT:3072,5120");
    QTRY_COMPARE(bytes.count(), 2);
    QCOMPARE(bytes.at(0), QVariantList({ quint64(1024), quint64(2048) }));
    QCOMPARE(bytes.at(1), QVariantList({ quint64(3072), quint64(5120) }));
    QCOMPARE(assigned.count(), 1);
    QCOMPARE(assigned.at(0).at(0).toString(), QStringLiteral("10.8.0.2"));
    QCOMPARE(dns.count(), 1);
    QCOMPARE(dns.at(0), QVariantList({ QStringLiteral("10.8.0.1"), pushedIpv6 }));
    // ASSIGN_IP and the push reply change no state; only Connecting and Connected so far.
    QCOMPARE(states(), QList<ConnectionState::Id>({ ConnectionState::Connecting, ConnectionState::Connected }));

    // The stop path checks the process list, so a running openvpn must be visible there.
    fakeRunningOpenVpn();
    const QString configPath = m_client->configFilePath();
    QVERIFY(m_client->disconnectFromServer());
    // The stop request goes over the management link and, unlike the other commands, ends in CR
    // LF.
    QCOMPARE(peerHears(16), QByteArray("signal SIGTERM\r\n"));
    peerSays(">STATE:1700000004,EXITING,SIGTERM,,,,,");
    m_service->send(QStringLiteral("finished:0,0,openvpn"));
    QTRY_COMPARE(states().size(), 4);
    QCOMPARE(
        states().mid(2), QList<ConnectionState::Id>({ ConnectionState::Disconnecting, ConnectionState::Disconnected }));
    // Disconnected carries an empty message after an orderly stop.
    QCOMPARE(m_states->at(3).at(1).toString(), QString());
    QCOMPARE(m_client->configFilePath(), QString());
    // Disconnecting clears the config path and deletes the file.
    QVERIFY(!QFile::exists(configPath));
    // No kill command is issued, because the process reported its end in time.
    QVERIFY(m_service->commandStarting(QStringLiteral("start: <kill")).isEmpty());

    const QStringList expectedInOrder {
        QStringLiteral("OpenVpnClient: ========== CONNECTING =========="),
        QStringLiteral(
            "OpenVpnClient: Management: >INFO:OpenVPN Management Interface Version 5 -- type 'help' for more info"),
        QStringLiteral("OpenVpnClient: Management: Send 'state on'"),
        QStringLiteral("OpenVpnClient: Management: Send 'log on'"),
        QStringLiteral("OpenVpnClient: Sent username: alice"),
        QStringLiteral("OpenVpnClient: Sent password: ***"),
        QStringLiteral("OpenVpnClient: Management: Send 'bytecount'"),
        QStringLiteral("OpenVpnClient: ========== CONNECTED =========="),
        QStringLiteral("OpenVpnClient: Send TERM signal, status: true"),
        QStringLiteral("OpenVpnClient: ========== DISCONNECTING =========="),
        QStringLiteral("OpenVpnClient: OpenVPN process is exiting, waiting for notification.."),
        QStringLiteral("OpenVpnClient: Process finished with code: 0"),
        QStringLiteral("OpenVpnClient: ========== DISCONNECTED =========="),
    };
    // Each expected line is searched for from the previous match onward, so the lines must appear
    // in this order, with other lines allowed between them.
    int position = 0;
    for (const QString &expected : expectedInOrder) {
        position = capturedLogs().indexOf(expected, position);
        QVERIFY2(position >= 0, qPrintable(expected));
    }
    // No captured line may hold the password tail or the raw byte count notifications.
    for (const QString &line : qAsConst(capturedLogs())) {
        QVERIFY2(!line.contains(QStringLiteral("Qz")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("BYTECOUNT")), qPrintable(line));
    }
}

void TestOpenVpnClient::pushedDnsServers_data()
{
    QTest::addColumn<bool>("ipv6Enabled");
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QVariantList>("pushed");

    // For each address kind the last entry wins, and the quote closing the control message is
    // stripped from the final value.
    QTest::newRow("last of each kind wins, closing quote dropped")
        << true
        << QByteArray(
               "dhcp-option DNS 10.8.0.1,dhcp-option DNS fd00::1,dhcp-option DNS 10.8.0.9,dhcp-option DNS fd00::2'")
        << QVariantList { QStringLiteral("10.8.0.9"), QStringLiteral("fd00::2") };
    // With IPv6 off the IPv6 entry is still needed for a report, but its value is sent empty.
    QTest::newRow("ipv6 off clears the IPv6 server")
        << false << QByteArray("dhcp-option DNS 10.8.0.1,dhcp-option DNS fd00::1'")
        << QVariantList { QStringLiteral("10.8.0.1"), QString() };
    // The signal fires only when the push holds both kinds.
    QTest::newRow("IPv4 only is not reported")
        << true << QByteArray("dhcp-option DNS 10.8.0.1,route 10.0.0.0'") << QVariantList();
    QTest::newRow("IPv6 only is not reported") << true << QByteArray("dhcp-option DNS fd00::1'") << QVariantList();
}

void TestOpenVpnClient::pushedDnsServers()
{
    QFETCH(bool, ipv6Enabled);
    QFETCH(QByteArray, options);
    QFETCH(QVariantList, pushed);
    m_data.ipv6Enabled = ipv6Enabled;
    startClient();
    QSignalSpy dns(m_client.get(), &VpnClient::dnsServerAddressesPushed);
    dialIn();
    peerSays(">LOG:1700000001,,PUSH: Received control message: 'PUSH_REPLY," + options);
    // Answered only after the push line has been handled.
    peerSays(">STATE:1700000003,CONNECTED,SUCCESS,10.8.0.2,198.51.100.7,1194,,");
    // The bytecount request shows that the push line before it has been handled, so the count can
    // be checked now.
    QCOMPARE(peerHears(12), QByteArray("bytecount 1\n"));
    QCOMPARE(dns.count(), pushed.isEmpty() ? 0 : 1);
    if (!pushed.isEmpty())
        QCOMPARE(dns.first(), pushed);
}

void TestOpenVpnClient::unreadableAssignedAddressIsSkipped()
{
    startClient();
    QSignalSpy assigned(m_client.get(), &VpnClient::assignedInternalIp);
    dialIn();
    // The octet 300 cannot be read, so the warning is expected and the line is skipped.
    QTest::ignoreMessage(QtWarningMsg, "OpenVpnClient: Cannot parse ASSIGN_IP line");
    peerSays(">STATE:1700000000,ASSIGN_IP,,10.8.0.300,,,,");
    // The next readable ASSIGN_IP is the one reported.
    peerSays(">STATE:1700000001,ASSIGN_IP,,10.8.0.2,,,,");
    peerSays(">STATE:1700000003,CONNECTED,SUCCESS,10.8.0.2,198.51.100.7,1194,,");
    QCOMPARE(peerHears(12), QByteArray("bytecount 1\n"));
    QCOMPARE(assigned.count(), 1);
    QCOMPARE(assigned.first().at(0).toString(), QStringLiteral("10.8.0.2"));
}

void TestOpenVpnClient::blankLineDoesNotHoldBackTheNext()
{
    startClient();
    dialIn();
    // Both lines arrive in one read; nothing else follows to wake the client again.
    m_peer->write(" \r\n>PASSWORD:Need 'Auth' username/password\n");
    m_peer->flush();
    const QByteArray expected = "username 'Auth' \"alice\"\n";
    // Getting the username answer proves the second line was handled from the same buffer as the
    // blank one.
    QCOMPARE(peerHears(expected.size()), expected);
}

void TestOpenVpnClient::bannerVersions_data()
{
    QTest::addColumn<QByteArray>("banner");
    QTest::addColumn<bool>("answered");

    // Versions below 3 get no state and log commands.
    QTest::newRow("version 2 is too old")
        << QByteArray(">INFO:OpenVPN Management Interface Version 2 -- type 'help'") << false;
    QTest::newRow("version 3") << QByteArray(">INFO:OpenVPN Management Interface Version 3 -- type 'help'") << true;
    QTest::newRow("version 5") << QByteArray(">INFO:OpenVPN Management Interface Version 5 -- type 'help'") << true;
    // The version is compared as a number: 12 is above 3 even though "12" sorts before "3" as
    // text.
    QTest::newRow("version 12") << QByteArray(">INFO:OpenVPN Management Interface Version 12") << true;
}

void TestOpenVpnClient::bannerVersions()
{
    QFETCH(QByteArray, banner);
    QFETCH(bool, answered);
    startClient();
    dialIn();
    peerSays(banner);
    // The sentinel line is answered in any case, so anything before it came from the banner.
    peerSays(">PASSWORD:Need 'Auth' username/password");
    // An empty prefix for version 2 means the first bytes heard must already be the username
    // answer.
    const QByteArray expected = QByteArray(answered ? "state on\nlog on\n" : "") + "username 'Auth' \"alice\"\n";
    QCOMPARE(peerHears(expected.size()), expected);
}

void TestOpenVpnClient::wrongPasswordEndsWithoutReconnection()
{
    startClient();
    m_service->send(QStringLiteral("started:openvpn"));
    dialIn();
    QTest::ignoreMessage(QtCriticalMsg, "OpenVpnClient: Error: Wrong Username/Password");
    // Failed verification gives the Error state with the message text given twice and the flag
    // set.
    peerSays(">PASSWORD:Verification Failed: 'Auth'");
    QTRY_COMPARE(states().size(), 2);
    QCOMPARE(m_states->at(1),
        QVariantList({ QVariant::fromValue(ConnectionState::Error), QStringLiteral("Error: Wrong Username/Password"),
            true, QStringLiteral("Error: Wrong Username/Password") }));

    // Exit code 1 here ends in Disconnected alone: after the credential error no reconnection
    // follows, unlike crashExitReconnects.
    m_service->send(QStringLiteral("finished:0,1,openvpn"));
    QTRY_COMPARE(states().size(), 3);
    QCOMPARE(states().last(), ConnectionState::Disconnected);
    QVERIFY(!capturedLogs().contains(QStringLiteral("OpenVpnClient: Reconnecting...")));
}

void TestOpenVpnClient::crashExitReconnects()
{
    startClient();
    m_service->send(QStringLiteral("started:openvpn"));
    dialIn();
    peerSays(">STATE:1700000003,CONNECTED,SUCCESS,10.8.0.2,198.51.100.7,1194,,");
    QTRY_COMPARE(states().size(), 2);

    // Exit code 1 after Connected counts as a crash.
    m_service->send(QStringLiteral("finished:0,1,openvpn"));
    QTRY_COMPARE(states().size(), 4);
    // Disconnected carries "CrashExit" and a false flag, and Reconnecting follows with an empty
    // message.
    QCOMPARE(m_states->at(2),
        QVariantList({ QVariant::fromValue(ConnectionState::Disconnected), QStringLiteral("CrashExit"), false,
            QStringLiteral("CrashExit") }));
    QCOMPARE(m_states->at(3),
        QVariantList({ QVariant::fromValue(ConnectionState::Reconnecting), QString(), true, QString() }));
    QVERIFY(capturedLogs().contains(QStringLiteral("OpenVpnClient: Process finished with code: 1")));
    QVERIFY(capturedLogs().contains(QStringLiteral("OpenVpnClient: Reconnecting...")));

    // A stop while reconnecting keeps the state for the core's next attempt.
    m_client->disconnectFromServer();
    QCOMPARE(m_client->state(), ConnectionState::Reconnecting);
}

void TestOpenVpnClient::exitAnnouncementWithoutProcessEnd_data()
{
    QTest::addColumn<bool>("autoReconnect");
    QTest::addColumn<QList<ConnectionState::Id>>("afterTimeout");

    QTest::newRow("reconnection on") << true
                                     << QList<ConnectionState::Id>(
                                            { ConnectionState::Disconnected, ConnectionState::Reconnecting });
    QTest::newRow("reconnection off") << false << QList<ConnectionState::Id>({ ConnectionState::Disconnected });
}

void TestOpenVpnClient::exitAnnouncementWithoutProcessEnd()
{
    QFETCH(bool, autoReconnect);
    QFETCH(QList<ConnectionState::Id>, afterTimeout);
    m_data.autoReconnect = autoReconnect;
    // A 20 ms wait for the process to end after EXITING makes the timeout path run at once.
    startClient(20);
    m_service->send(QStringLiteral("started:openvpn"));
    dialIn();
    fakeRunningOpenVpn();
    peerSays(">STATE:1700000003,CONNECTED,SUCCESS,10.8.0.2,198.51.100.7,1194,,");
    peerSays(">STATE:1700000004,EXITING,SIGTERM,,,,,");
    // After the timeout the client goes Disconnected, and on to Reconnecting only when
    // autoReconnect is set.
    QTRY_COMPARE(states().size(), 2 + afterTimeout.size());
    QCOMPARE(states().mid(2), afterTimeout);
    QCOMPARE(m_states->at(2).at(1).toString(), QString());
    QVERIFY(m_client->configFilePath().isEmpty());
    // The kill command is sent through the fake service by name.
    QTRY_VERIFY(m_service->commands.contains(QStringLiteral("start: <kill openvpn>")));
    QVERIFY(capturedLogs().contains(
        QStringLiteral("OpenVpnClient: Timeout while waiting for notification from openvpn process..")));
    QVERIFY(capturedLogs().contains(QStringLiteral("OpenVpnClient: Checking if openvpn process is running: true")));
    QVERIFY(capturedLogs().contains(QStringLiteral("OpenVpnClient: Process finished with code: 0")));
    if (autoReconnect)
        return;

    // The late report of the killed process finds the client disconnected already and changes nothing.
    QSignalSpy serviceOutput(m_controller.get(), &ServiceController::processOutput);
    m_service->send(QStringLiteral("finished:0,0,openvpn"));
    QVERIFY(serviceOutput.wait());
    QVERIFY(capturedLogs().contains(QStringLiteral("OpenVpnClient: Already in disconnected state")));
    // No new state follows the late report.
    QCOMPARE(states().size(), 3);
}

// Without a management link no SIGTERM can be sent, so stopping kills the process through the
// service. No finished report is sent, so Disconnected never follows Disconnecting.
void TestOpenVpnClient::stopWithoutManagementConnectionKills()
{
    startClient();
    m_service->send(QStringLiteral("started:openvpn"));
    fakeRunningOpenVpn();
    QVERIFY(m_client->disconnectFromServer());
    QTRY_VERIFY(m_service->commands.contains(QStringLiteral("start: <kill openvpn>")));
    QCOMPARE(states(), QList<ConnectionState::Id>({ ConnectionState::Connecting, ConnectionState::Disconnecting }));
}

// With an empty server the client refuses before anything is started. The Error state is emitted
// during connectToServer, so the spy holds it without waiting.
void TestOpenVpnClient::emptyServerIsError()
{
    m_data.server.clear();
    // The two-argument constructor keeps the client's default timeout, and no peer check is
    // replaced.
    m_client = std::make_unique<OpenVpnClient>(nullptr, 0);
    m_states = std::make_unique<QSignalSpy>(m_client.get(), &VpnClient::connectionStateChanged);
    m_client->setConnectionData(m_data);
    QTest::ignoreMessage(QtCriticalMsg, "OpenVpnClient: OpenVPN server is empty!");
    QVERIFY(!m_client->connectToServer());
    QCOMPARE(m_states->at(0),
        QVariantList({ QVariant::fromValue(ConnectionState::Error), QStringLiteral("OpenVPN server is empty!"), false,
            QStringLiteral("OpenVPN server is empty!") }));
}

void TestOpenVpnClient::peerWithoutServiceRightsIsRefused()
{
    // The default peer check stays in place, so connections are judged by the client's own rules.
    startClient(60000, false);
    const QStringList tokens
        = commandTokens(m_service->commandStarting(QStringLiteral("start: \"") + m_client->programPath()));
    const QString port = tokens.value(tokens.indexOf(QStringLiteral("--management")) + 2);
    // Expected once, whichever of the two branches below makes the refused connection.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^TcpServer: Refused connection from port \\d+")));

    // Unless running as root, the test cannot run a peer under another user. It then checks that
    // its own connection is dropped and skips the rest.
    if (geteuid() != 0) {
        dialIn();
        QTRY_COMPARE(m_peer->state(), QAbstractSocket::UnconnectedState);
        QSKIP("the refused peer was this unprivileged test; a privileged one cannot be made here");
    }

    // The intruder asks for the credentials and reads whatever comes back until it is dropped.
    QProcess intruder;
    // setpriv runs bash as another unprivileged user with no groups. It opens the management port
    // on descriptor 3 (exit code 2 if that fails), asks for credentials and copies whatever comes
    // back to stdout.
    intruder.start(QStringLiteral("setpriv"),
        { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
            QStringLiteral("bash"), QStringLiteral("-c"),
            QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 || exit 2; "
                           "printf \">PASSWORD:Need 'Auth' username/password\\n\" >&3; cat <&3")
                .arg(port) });
    // Registered so the spy can store the ExitStatus argument.
    qRegisterMetaType<QProcess::ExitStatus>();
    QSignalSpy finished(&intruder, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(finished.wait(20000));
    // Empty output means the refused peer was sent no username or password.
    QCOMPARE(intruder.readAllStandardOutput(), QByteArray());

    // The real tunnel program still finds the server waiting.
    dialIn();
    peerSays(">PASSWORD:Need 'Auth' username/password");
    QCOMPARE(peerHears(24), QByteArray("username 'Auth' \"alice\"\n"));
}

QTEST_GUILESS_MAIN(TestOpenVpnClient)
#include "tst_openvpnclient.moc"
