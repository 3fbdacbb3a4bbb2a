/*
 * Brings up a real WireGuard session through the service and checks that traffic leaves through
 * it. initTestCase builds an Account from the lab's peer and key files and enables QStandardPaths
 * test mode. It first reaches the Logger with no message handler installed, restores the test
 * handler, and then connects the ServiceController and records its process output.
 * sessionCarriesTraffic compares the address the echo server sees before, during and after the
 * tunnel, along with the client's state sequence, the interface under /sys and the helper finish
 * lines. cleanup stops a client that is still running, so a failed check does not leave the tunnel
 * up.
 */
#include "common/Logger.h"
#include "service/ServiceController.h"
#include "vpn/WireGuardClient.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Runs inside the test network's client namespace beside keelhaven (tests/lab/client_session.sh):
// the real wgtender brings up a tunnel to the lab's WireGuard server and traffic really takes it.
namespace {
const int connectTimeoutMs = 30000;
const int stopTimeoutMs = 15000;
// This path exists only while the tunnel interface is up; it must appear after Connected and
// vanish after Disconnected.
const QString tunnelInterface = QStringLiteral("/sys/class/net/brisvane-wg");

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Only the first line is returned, trimmed; a file that cannot be opened gives an empty
    // string, which the later checks turn into failures.
    return QString::fromUtf8(file.readLine()).trimmed();
}
} // namespace

class TestWireGuardLab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void sessionCarriesTraffic();

private:
    QList<ConnectionState::Id> states() const;
    int helperRunsFinished() const;
    QString echoedAddress();

    QString m_vpnIp;
    QString m_clientIp;
    QUrl m_echoUrl;
    Account m_account;
    std::unique_ptr<ServiceController> m_controller;
    std::unique_ptr<QSignalSpy> m_serviceLines;
    std::unique_ptr<WireGuardClient> m_client;
    std::unique_ptr<QSignalSpy> m_states;
};

void TestWireGuardLab::initTestCase()
{
    m_vpnIp = qEnvironmentVariable("LAB_VPN_IP");
    m_clientIp = qEnvironmentVariable("LAB_CLIENT_IP");
    m_echoUrl = QUrl(qEnvironmentVariable("LAB_ECHO_URL"));
    const QString deployment = qEnvironmentVariable("LAB_DEPLOYMENT");
    const QString peers = qEnvironmentVariable("LAB_WIREGUARD_PEERS");
    if (m_vpnIp.isEmpty() || deployment.isEmpty() || peers.isEmpty())
        QSKIP("needs the test network; run through client_session.sh");

    // "<user> <public key> <tunnel address>"; the user's private key lies beside.
    const QStringList peer = firstLine(peers).split(QLatin1Char(' '));
    // An empty or malformed peers line fails here, because splitting an empty string still yields
    // one element.
    QCOMPARE(peer.size(), 3);
    m_account.id = 1;
    m_account.username = peer.at(0);
    m_account.status = QStringLiteral("Active");
    m_account.wgIp = peer.at(2);
    // The private key file sits in the peers file's directory and is named after the user; for
    // example user u1 gives <dir>/u1.key.
    m_account.wgPrivateKey = firstLine(QFileInfo(peers).absolutePath() + QLatin1Char('/') + peer.at(0) + ".key");
    m_account.serverPublicKey = firstLine(deployment + QStringLiteral("/lab/wireguard-server.pub"));
    // A non-empty config text confirms the account fields are enough before any service work
    // starts.
    QVERIFY(!WireGuardClient::configText(m_account, m_vpnIp).isEmpty());

    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<ConnectionState::Id>();
    // The Logger is first reached while no handler is installed, and the test's handler is put
    // back afterwards, so later messages go to QtTest again.
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    Logger::instance();
    qInstallMessageHandler(testHandler);

    m_controller = std::make_unique<ServiceController>(true);
    QSignalSpy connected(m_controller.get(), &ServiceController::connected);
    QVERIFY2(connected.wait(10000), "keelhaven does not answer on 127.0.0.1");
    // Created after the connection, so it records only output from the test run;
    // helperRunsFinished counts its lines.
    m_serviceLines = std::make_unique<QSignalSpy>(m_controller.get(), &ServiceController::processOutput);
}

void TestWireGuardLab::cleanup()
{
    // Runs after every test, so a check that fails midway still disconnects and waits for the
    // helper to stop.
    if (m_client && m_client->isProgramRunning()) {
        m_client->disconnectFromServer();
        QTRY_VERIFY_WITH_TIMEOUT(!m_client->isProgramRunning(), stopTimeoutMs);
    }
    // The state spy is dropped first because it watches the client, which is destroyed next.
    m_states.reset();
    m_client.reset();
}

void TestWireGuardLab::cleanupTestCase()
{
    m_serviceLines.reset();
    // The output spy is dropped before the controller it watches.
    m_controller.reset();
}

QList<ConnectionState::Id> TestWireGuardLab::states() const
{
    QList<ConnectionState::Id> ids;
    for (const QList<QVariant> &arguments : qAsConst(*m_states))
        ids << arguments.at(0).value<ConnectionState::Id>();
    return ids;
}

int TestWireGuardLab::helperRunsFinished() const
{
    int count = 0;
    for (const QList<QVariant> &arguments : qAsConst(*m_serviceLines)) {
        const QString line = arguments.at(0).toString();
        // Counts only lines shaped finished:...,wgtender, the completed runs of the tunnel helper,
        // and ignores other programs.
        if (line.startsWith(QLatin1String("finished:")) && line.endsWith(QLatin1String(",wgtender")))
            ++count;
    }
    return count;
}

QString TestWireGuardLab::echoedAddress()
{
    QNetworkAccessManager manager;
    // Without a proxy the request follows the namespace's routes, which decide whether it goes
    // through the tunnel.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(m_echoUrl);
    request.setRawHeader("Connection", "close");
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A timeout or network error returns a string starting with error:, which never equals an
    // address, so the comparisons fail and show the reason.
    if (!finished.wait(15000) || reply->error() != QNetworkReply::NoError)
        return QStringLiteral("error: ") + reply->errorString();
    return QString::fromUtf8(reply->readAll()).trimmed();
}

void TestWireGuardLab::sessionCarriesTraffic()
{
    // Before the tunnel is up, the echo server must see the client's own address.
    QCOMPARE(echoedAddress(), m_clientIp);

    m_client = std::make_unique<WireGuardClient>();
    m_client->setAccount(m_account);
    m_states = std::make_unique<QSignalSpy>(m_client.get(), &VpnClient::connectionStateChanged);
    QSignalSpy bytes(m_client.get(), &VpnClient::byteCountChanged);
    VpnConnectionData data;
    data.server = m_vpnIp;
    data.protocol = 3;
    data.autoReconnect = true;
    m_client->setConnectionData(data);
    QVERIFY(m_client->connectToServer());

    QTRY_VERIFY_WITH_TIMEOUT(states().contains(ConnectionState::Connected), connectTimeoutMs);
    // Exactly Connecting and then Connected, with no other state in between.
    QCOMPARE(states(), QList<ConnectionState::Id>({ ConnectionState::Connecting, ConnectionState::Connected }));
    QVERIFY(QFileInfo::exists(tunnelInterface));
    const QString logPath = QFileInfo(m_client->configFilePath()).absolutePath() + QStringLiteral("/log.bin");
    // The log file next to the config file must hold more than eight bytes; its path is printed on
    // failure.
    QVERIFY2(QFileInfo(logPath).size() > 8, qPrintable(logPath));

    // While connected, the echo server must see the VPN address instead of the client's.
    QCOMPARE(echoedAddress(), m_vpnIp);
    // Waits until a byte-count report above zero arrives, proving that the tunnel counted real
    // traffic.
    QTRY_VERIFY_WITH_TIMEOUT(!bytes.isEmpty() && bytes.last().at(0).toULongLong() > 0, connectTimeoutMs);

    QVERIFY(m_client->disconnectFromServer());
    QTRY_VERIFY_WITH_TIMEOUT(states().contains(ConnectionState::Disconnected), stopTimeoutMs);
    // The two states after Connected must be Disconnecting and then Disconnected, and the last
    // emission's second argument must be an empty string.
    QCOMPARE(
        states().mid(2), QList<ConnectionState::Id>({ ConnectionState::Disconnecting, ConnectionState::Disconnected }));
    QCOMPARE(m_states->last().at(1).toString(), QString());
    // The remove run and the tunnel's own run both end.
    QTRY_COMPARE_WITH_TIMEOUT(helperRunsFinished(), 2, stopTimeoutMs);
    QVERIFY(!m_client->isProgramRunning());
    QVERIFY(!QFileInfo::exists(tunnelInterface));
    QCOMPARE(echoedAddress(), m_clientIp);
    // Four states in total, so nothing else was emitted after Disconnected.
    QCOMPARE(states().size(), 4);
}

QTEST_GUILESS_MAIN(TestWireGuardLab)
#include "tst_wireguardlab.moc"
