/*
 * Drives real openvpn sessions through OpenVpnClient on a lab network, with the helper service
 * reached through ServiceController. initTestCase reads lab settings from the environment and the
 * first user from the deployment's users file, then connects the controller and records every
 * status line it emits. Each test starts a client with startClient, records its connection-state
 * changes in m_states, and checks the tunnel with an echo server that answers with the source
 * address it sees. openVpnPid and openVpnFinished read the recorded started and finished lines;
 * cleanup uses them to stop a leftover openvpn so the next test starts without a tunnel.
 */
#include "common/Logger.h"
#include "service/ServiceController.h"
#include "vpn/OpenVpnClient.h"
#include "vpn/OpenVpnConfig.h"
#include "vpn/Stunnel.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

// Runs inside the test network's client namespace beside keelhaven (tests/lab/client_session.sh):
// the real openvpn connects to the lab's servers and traffic really takes the tunnel.
namespace {
// Waits in milliseconds: until connected, for openvpn to stop, and for a byte-count report.
const int connectTimeoutMs = 30000;
const int stopTimeoutMs = 15000;
const int counterTimeoutMs = 25000;
// DNS addresses the lab servers are expected to push; the IPv6 one is expected only with IPv6
// enabled.
const QString ipv4Dns = QStringLiteral("172.16.0.1");
const QString ipv6Dns = QStringLiteral("fd00:dead:beef:cafe::1");
// Prefixes of the tunnel addresses handed out by the UDP and TCP servers; stealth sessions end on
// the TCP server and get the TCP prefix.
const QString udpPool = QStringLiteral("10.201.8.");
const QString tcpPool = QStringLiteral("10.201.9.");

bool isAlive(qint64 pid)
{
    // Signal 0 only checks that the pid exists and may be signalled; pid 0 or less means none was
    // found and counts as not alive.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}
} // namespace

class TestOpenVpnLab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void sessionCarriesTraffic_data();
    void sessionCarriesTraffic();
    void wrongPasswordEndsInError();
    void killedOpenVpnReconnects();

private:
    void startClient(int protocol, quint16 port, const QString &password, bool ipv6Enabled = true);
    void waitForState(ConnectionState::Id state, int timeoutMs);
    QList<ConnectionState::Id> states() const;
    QString statesText() const;
    qint64 openVpnPid() const;
    bool openVpnFinished(qint64 pid) const;
    // The echo server's answer: the source address it saw; the path pads the request to the given size.
    QString echoedAddress(int requestSize = 0);
    // True once the last counter report reaches both values; else makes a little traffic for the next report.
    bool countersReached(const QSignalSpy &bytes, quint64 received, quint64 sent);

    // From LAB_VPN_IP; the tests expect the echo server to see this address while the tunnel is
    // up.
    QString m_vpnIp;
    // The address the echo server sees without the tunnel.
    QString m_clientIp;
    QUrl m_echoUrl;
    QString m_userName;
    QString m_password;
    // Created once for all tests; its spy m_serviceLines is cleared before each test.
    std::unique_ptr<ServiceController> m_controller;
    std::unique_ptr<QSignalSpy> m_serviceLines;
    // Recreated by startClient for each test and destroyed in cleanup together with m_states.
    std::unique_ptr<OpenVpnClient> m_client;
    std::unique_ptr<QSignalSpy> m_states;
};

void TestOpenVpnLab::initTestCase()
{
    m_vpnIp = qEnvironmentVariable("LAB_VPN_IP");
    m_clientIp = qEnvironmentVariable("LAB_CLIENT_IP");
    m_echoUrl = QUrl(qEnvironmentVariable("LAB_ECHO_URL"));
    const QString deployment = qEnvironmentVariable("LAB_DEPLOYMENT");
    // Without these variables the whole test case is skipped rather than failed.
    if (m_vpnIp.isEmpty() || deployment.isEmpty())
        QSKIP("needs the test network; run through client_session.sh");

    QFile users(deployment + QStringLiteral("/lab/users.txt"));
    QVERIFY2(users.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(users.fileName()));
    // The first line that is not a comment and has a name before a colon gives the user name and
    // password; the password is trimmed of surrounding white space.
    for (const QByteArray &line : users.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (line.startsWith('#') || colon <= 0)
            continue;
        m_userName = QString::fromUtf8(line.left(colon));
        m_password = QString::fromUtf8(line.mid(colon + 1)).trimmed();
        break;
    }
    QVERIFY(!m_userName.isEmpty());

    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<ConnectionState::Id>();
    // The logger names openvpn's log file; its handler would keep the client's lines out of the test output.
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    Logger::instance();
    qInstallMessageHandler(testHandler);

    // Waits up to ten seconds for the service connection before any test runs.
    m_controller = std::make_unique<ServiceController>(true);
    QSignalSpy connected(m_controller.get(), &ServiceController::connected);
    QVERIFY2(connected.wait(10000), "keelhaven does not answer on 127.0.0.1");
    // Each recorded entry holds one status line, such as a started or finished line for openvpn.
    m_serviceLines = std::make_unique<QSignalSpy>(m_controller.get(), &ServiceController::processOutput);
}

void TestOpenVpnLab::init()
{
    // openVpnPid and openVpnFinished then see only this test's lines.
    m_serviceLines->clear();
}

void TestOpenVpnLab::cleanup()
{
    // A test that never started a client has nothing to clean up.
    if (!m_client)
        return;
    const qint64 pid = openVpnPid();
    if (isAlive(pid)) {
        m_client->disconnectFromServer();
        QTRY_VERIFY_WITH_TIMEOUT(openVpnFinished(pid), stopTimeoutMs);
    }
    // The spy is dropped before the client it watches.
    m_states.reset();
    m_client.reset();
    // A failed check above must not leave a tunnel behind for the next test.
    if (isAlive(pid))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void TestOpenVpnLab::cleanupTestCase()
{
    m_serviceLines.reset();
    m_controller.reset();
}

void TestOpenVpnLab::startClient(int protocol, quint16 port, const QString &password, bool ipv6Enabled)
{
    m_client = std::make_unique<OpenVpnClient>();
    // Connected before connectToServer, so the first Connecting change is recorded.
    m_states = std::make_unique<QSignalSpy>(m_client.get(), &VpnClient::connectionStateChanged);
    VpnConnectionData data;
    data.userName = m_userName;
    data.password = password;
    data.server = m_vpnIp;
    data.protocol = protocol;
    data.port = port;
    // Lets killedOpenVpnReconnects see a Reconnecting state; wrongPasswordEndsInError still
    // expects the states to stop at Disconnected.
    data.autoReconnect = true;
    data.ipv6Enabled = ipv6Enabled;
    m_client->setConnectionData(data);
    QVERIFY(m_client->connectToServer());
}

void TestOpenVpnLab::waitForState(ConnectionState::Id state, int timeoutMs)
{
    // Polls with event processing until the state has been recorded, and names every state seen so
    // far on timeout.
    QTRY_VERIFY2_WITH_TIMEOUT(states().contains(state),
        qPrintable(
            QStringLiteral("no %1 state; states so far: %2").arg(ConnectionState::name(state)).arg(statesText())),
        timeoutMs);
}

QList<ConnectionState::Id> TestOpenVpnLab::states() const
{
    QList<ConnectionState::Id> ids;
    // The first signal argument is the state id; the second, read elsewhere, is a message text.
    for (const QList<QVariant> &arguments : qAsConst(*m_states))
        ids << arguments.at(0).value<ConnectionState::Id>();
    return ids;
}

QString TestOpenVpnLab::statesText() const
{
    QStringList names;
    for (ConnectionState::Id id : states())
        names << ConnectionState::name(id);
    return names.join(QLatin1String(", "));
}

qint64 TestOpenVpnLab::openVpnPid() const
{
    // Only lines with code 0 for openvpn count; with several matches the last pid wins, and 0 is
    // returned when none matched.
    static const QRegularExpression started(QStringLiteral("^started:(\\d+),0,openvpn$"));
    qint64 pid = 0;
    for (const QList<QVariant> &arguments : qAsConst(*m_serviceLines)) {
        const QRegularExpressionMatch match = started.match(arguments.at(0).toString());
        if (match.hasMatch())
            pid = match.captured(1).toLongLong();
    }
    return pid;
}

bool TestOpenVpnLab::openVpnFinished(qint64 pid) const
{
    // The trailing comma stops pid 12 from matching a line for pid 123.
    const QString prefix = QStringLiteral("finished:%1,").arg(pid);
    for (const QList<QVariant> &arguments : qAsConst(*m_serviceLines)) {
        if (arguments.at(0).toString().startsWith(prefix))
            return !isAlive(pid);
    }
    return false;
}

QString TestOpenVpnLab::echoedAddress(int requestSize)
{
    QNetworkAccessManager manager;
    // Bypassing any proxy keeps the request on the namespace's own routes.
    manager.setProxy(QNetworkProxy::NoProxy);
    QUrl url = m_echoUrl;
    // A requestSize of 20000 gives the path "/" followed by 20000 "x", so the request alone is
    // over 20000 bytes.
    url.setPath(QLatin1Char('/') + QString(requestSize, QLatin1Char('x')));
    QNetworkRequest request(url);
    request.setRawHeader("Connection", "close");
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(15000) || reply->error() != QNetworkReply::NoError)
        return QStringLiteral("error: ") + reply->errorString();
    return QString::fromUtf8(reply->readAll()).trimmed();
}

bool TestOpenVpnLab::countersReached(const QSignalSpy &bytes, quint64 received, quint64 sent)
{
    // Arguments are (received, sent); only the latest report is checked.
    if (!bytes.isEmpty() && bytes.last().at(0).toULongLong() >= received && bytes.last().at(1).toULongLong() >= sent)
        return true;
    // Makes traffic so openvpn sends another report, which it does only while data flows.
    echoedAddress();
    return false;
}

void TestOpenVpnLab::sessionCarriesTraffic_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<QString>("pool");
    QTest::addColumn<bool>("ipv6Enabled");

    QTest::newRow("udp") << int(OpenVpnConfig::Udp) << quint16(53) << udpPool << true;
    // With IPv6 off the configuration filters the pushed IPv6 options, and openvpn must accept those lines.
    QTest::newRow("udp, IPv6 off") << int(OpenVpnConfig::Udp) << quint16(88) << udpPool << false;
    QTest::newRow("tcp") << int(OpenVpnConfig::Tcp) << quint16(80) << tcpPool << true;
    // Stealth goes through the local stunnel to the server's port 443 and on to the TCP server.
    QTest::newRow("stealth") << int(OpenVpnConfig::Stealth) << quint16(443) << tcpPool << true;
}

void TestOpenVpnLab::sessionCarriesTraffic()
{
    QFETCH(int, protocol);
    QFETCH(quint16, port);
    QFETCH(QString, pool);
    QFETCH(bool, ipv6Enabled);
    // Before the tunnel the echo server sees the client's own address.
    QCOMPARE(echoedAddress(), m_clientIp);

    startClient(protocol, port, m_password, ipv6Enabled);
    QSignalSpy assigned(m_client.get(), &VpnClient::assignedInternalIp);
    QSignalSpy dns(m_client.get(), &VpnClient::dnsServerAddressesPushed);
    QSignalSpy bytes(m_client.get(), &VpnClient::byteCountChanged);
    waitForState(ConnectionState::Connected, connectTimeoutMs);
    // Exactly two changes so far: Connecting, then Connected.
    QCOMPARE(states(), QList<ConnectionState::Id>({ ConnectionState::Connecting, ConnectionState::Connected }));
    QCOMPARE(assigned.count(), 1);
    QVERIFY2(assigned.at(0).at(0).toString().startsWith(pool), qPrintable(assigned.at(0).at(0).toString()));
    QCOMPARE(dns.count(), 1);
    // The pushed pair is the IPv4 DNS and the IPv6 one, or an empty string with IPv6 off.
    QCOMPARE(dns.at(0), QVariantList({ ipv4Dns, ipv6Enabled ? ipv6Dns : QString() }));
    const qint64 pid = openVpnPid();
    QVERIFY(isAlive(pid));
    const QString configPath = m_client->configFilePath();
    QVERIFY(QFile::exists(configPath));

    // openvpn reports the counters only while traffic flows, over UDP only about every ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(countersReached(bytes, 1, 1), counterTimeoutMs);
    // Counters after the first report; the padded request below must raise sent by at least its
    // size and received by at least one byte.
    const quint64 receivedBefore = bytes.last().at(0).toULongLong();
    const quint64 sentBefore = bytes.last().at(1).toULongLong();
    const int requestSize = 20000;
    // With the tunnel up the echo server sees the VPN address instead.
    QCOMPARE(echoedAddress(requestSize), m_vpnIp);
    QTRY_VERIFY_WITH_TIMEOUT(countersReached(bytes, receivedBefore + 1, sentBefore + requestSize), counterTimeoutMs);

    QVERIFY(m_client->disconnectFromServer());
    waitForState(ConnectionState::Disconnected, stopTimeoutMs);
    QCOMPARE(
        states().mid(2), QList<ConnectionState::Id>({ ConnectionState::Disconnecting, ConnectionState::Disconnected }));
    // A requested disconnect ends with an empty message on the last state change.
    QCOMPARE(m_states->last().at(1).toString(), QString());
    QTRY_VERIFY(openVpnFinished(pid));
    // Stopping removes the generated openvpn configuration and any stunnel configuration.
    QVERIFY(!QFile::exists(configPath));
    QCOMPARE(m_client->configFilePath(), QString());
    QVERIFY(!QFile::exists(Stunnel::stunnelConfigPath()));
    // Traffic leaves by the normal route again.
    QCOMPARE(echoedAddress(), m_clientIp);
}

void TestOpenVpnLab::wrongPasswordEndsInError()
{
    startClient(OpenVpnConfig::Udp, 1194, QStringLiteral("not-") + m_password);
    waitForState(ConnectionState::Error, connectTimeoutMs);
    // The message of the Error change holds the authentication failure text.
    QCOMPARE(m_states->at(states().indexOf(ConnectionState::Error)).at(1).toString(),
        QStringLiteral("Error: Wrong Username/Password"));
    const qint64 pid = openVpnPid();
    QTRY_VERIFY_WITH_TIMEOUT(openVpnFinished(pid), stopTimeoutMs);
    waitForState(ConnectionState::Disconnected, stopTimeoutMs);
    // The client ends in Disconnected without reconnecting, even though autoReconnect is set.
    QCOMPARE(states(),
        QList<ConnectionState::Id>(
            { ConnectionState::Connecting, ConnectionState::Error, ConnectionState::Disconnected }));
}

void TestOpenVpnLab::killedOpenVpnReconnects()
{
    startClient(OpenVpnConfig::Udp, 123, m_password);
    waitForState(ConnectionState::Connected, connectTimeoutMs);
    const qint64 pid = openVpnPid();
    QVERIFY(isAlive(pid));

    // SIGKILL gives openvpn no chance to shut down, so the client sees a crash.
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    waitForState(ConnectionState::Reconnecting, stopTimeoutMs);
    QCOMPARE(
        states().mid(2), QList<ConnectionState::Id>({ ConnectionState::Disconnected, ConnectionState::Reconnecting }));
    // Index 2 is the Disconnected change, whose message names the exit status.
    QCOMPARE(m_states->at(2).at(1).toString(), QStringLiteral("CrashExit"));
    QVERIFY(openVpnFinished(pid));
    // The config file path is cleared after the crash as well.
    QCOMPARE(m_client->configFilePath(), QString());
}

QTEST_GUILESS_MAIN(TestOpenVpnLab)
#include "tst_openvpnlab.moc"
