/*
 * Drives WireGuardClient against a FakeService that records the commands it receives and can send
 * notifications back. Every process message is copied into a list, so that tests can check the log
 * content and its order. init builds a fresh service and controller for each test, and cleanup
 * tears them down in reverse order. Tests start the client, read the helper's management port from
 * the recorded start command, dial that port with a socket, and write management report lines.
 * They then check the state changes, the byte counts and the log lines that result.
 */
#include "FakeService.h"
#include "common/Logger.h"
#include "common/Utils.h"
#include "platform/TcpSocketOwner.h"
#include "service/ServiceController.h"
#include "vpn/WireGuardClient.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {
const QString privateKey = QStringLiteral("yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=");
const QString publicKey = QStringLiteral("HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw=");

// Holds every message seen since the last init, which clears it.
QStringList &capturedLogs()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler testHandler = nullptr;

// Records the message and passes it on to the handler that was installed before, so QTest's
// ignoreMessage and failure checks still apply.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedLogs() << message;
    testHandler(type, context, message);
}

// Builds an account that configText accepts: a non-zero id, the "Active" status, a bare address
// and full-length keys. Rows of configText_data change one field each.
Account usableAccount()
{
    Account account;
    account.id = 42;
    account.status = QStringLiteral("Active");
    account.wgIp = QStringLiteral("10.66.0.2");
    account.wgPrivateKey = privateKey;
    account.serverPublicKey = publicKey;
    return account;
}
} // namespace

class TestWireGuardClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void configText_data();
    void configText();
    void sessionFromStartToStop();
    void reportLines_data();
    void reportLines();
    void crashExitReconnects();
    void helperClosingTheConnectionDisconnects();
    void stopWithoutRunningHelper();
    void undeletableConfigTakesNumberedName();
    void emptyServerIsError();

private:
    void startClient();
    QStringList helperCommands() const;
    void dialIn();
    void peerSays(const QByteArray &lines);
    QList<ConnectionState::Id> states() const;
    void fakeRunningHelper();

    QTemporaryDir m_sharedData;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<ServiceController> m_controller;
    std::unique_ptr<WireGuardClient> m_client;
    std::unique_ptr<QSignalSpy> m_states;
    std::unique_ptr<QTcpSocket> m_peer;
    std::unique_ptr<QProcess> m_fakeHelper;
    VpnConnectionData m_data;
};

void TestWireGuardClient::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_sharedData.isValid());
    qputenv("BRISVANE_SHARED_DATA_BASE", QFile::encodeName(m_sharedData.path()));
    qRegisterMetaType<ConnectionState::Id>();
    // The logger replaces the message handler; the test's own one must keep seeing every line.
    testHandler = qInstallMessageHandler(nullptr);
    Logger::instance();
    qInstallMessageHandler(captureLog);
}

void TestWireGuardClient::init()
{
    capturedLogs().clear();
    m_service = std::make_unique<FakeService>();
    // The tests only go on once the fake service has received the controller's "init: connection"
    // command.
    m_controller = std::make_unique<ServiceController>(true, nullptr, m_service->port(), 3000);
    QTRY_VERIFY(m_service->commands.contains(QStringLiteral("init: connection")));
    m_data = VpnConnectionData();
    m_data.server = QStringLiteral("198.51.100.7");
    // Protocol 3 is the number that protocolName maps to "WireGuard". autoReconnect is what makes
    // the crash test reach Reconnecting.
    m_data.protocol = 3;
    m_data.autoReconnect = true;
}

void TestWireGuardClient::cleanup()
{
    // The objects are released in reverse order of creation. The fake helper process is killed and
    // reaped before the client goes, so no stray process outlives the test.
    m_peer.reset();
    m_states.reset();
    if (m_fakeHelper) {
        m_fakeHelper->kill();
        m_fakeHelper->waitForFinished();
        m_fakeHelper.reset();
    }
    m_client.reset();
    m_controller.reset();
    m_service.reset();
}

void TestWireGuardClient::configText_data()
{
    QTest::addColumn<Account>("account");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected");

    const Account account = usableAccount();
    // The DNS address and the endpoint port 55888 are fixed. Only the keys, the address and the
    // server host come from the inputs, and a host name is accepted as the endpoint just like an
    // address.
    QTest::newRow("usable") << account << QStringLiteral("198.51.100.7")
                            << QStringLiteral(
                                   "[Interface]\nPrivateKey = %1\nAddress = 10.66.0.2/32\nDNS = 172.16.0.1\n\n"
                                   "[Peer]\nPublicKey = %2\nAllowedIPs = 0.0.0.0/0, ::/0\n"
                                   "Endpoint = 198.51.100.7:55888\n")
                                   .arg(privateKey, publicKey);
    QTest::newRow("host name endpoint") << account << QStringLiteral("de1.example.net")
                                        << QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = 10.66.0.2/32\nDNS = "
                                                          "172.16.0.1\n\n[Peer]\nPublicKey = %2\nAllowedIPs = "
                                                          "0.0.0.0/0, ::/0\nEndpoint = de1.example.net:55888\n")
                                               .arg(privateKey, publicKey);
    Account none = account;
    none.id = 0;
    QTest::newRow("no account") << none << QStringLiteral("198.51.100.7") << QString();
    Account disabled = account;
    disabled.status = QStringLiteral("Disabled");
    QTest::newRow("disabled") << disabled << QStringLiteral("198.51.100.7") << QString();
    Account injected = account;
    // A key that carries a newline and an extra directive is rejected as a whole, not written out.
    injected.wgPrivateKey = privateKey + QStringLiteral("\nPostUp = touch /tmp/owned");
    QTest::newRow("extra directive in key") << injected << QStringLiteral("198.51.100.7") << QString();
    Account shortKey = account;
    // Dropping the first character makes the public key too short, so the configuration is
    // refused.
    shortKey.serverPublicKey = publicKey.mid(1);
    QTest::newRow("short public key") << shortKey << QStringLiteral("198.51.100.7") << QString();
    Account network = account;
    network.wgIp = QStringLiteral("10.66.0.0/16");
    QTest::newRow("address with prefix") << network << QStringLiteral("198.51.100.7") << QString();
    QTest::newRow("server with blank") << account << QStringLiteral("198.51.100.7 x") << QString();
}

void TestWireGuardClient::configText()
{
    QFETCH(Account, account);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    // An id of 0 or a "Disabled" status gives an empty result with no message. Every other
    // rejected row must log the critical message.
    if (expected.isEmpty() && account.id != 0 && account.status != QLatin1String("Disabled"))
        QTest::ignoreMessage(
            QtCriticalMsg, "WireGuardClient: Account data is not usable for a WireGuard configuration");
    QCOMPARE(WireGuardClient::configText(account, server), expected);
}

void TestWireGuardClient::startClient()
{
    m_client = std::make_unique<WireGuardClient>(nullptr, 0);
    // Swaps in ownProcessPeer as the management peer check, so the test's own socket in dialIn is
    // accepted.
    m_client->setManagementPeerCheck(&ownProcessPeer);
    m_client->setAccount(usableAccount());
    m_states = std::make_unique<QSignalSpy>(m_client.get(), &VpnClient::connectionStateChanged);
    m_client->setConnectionData(m_data);
    QVERIFY(m_client->connectToServer());
    // Waits until the fake service has received the helper's start command; dialIn reads the port
    // from it.
    QTRY_VERIFY(!helperCommands().isEmpty());
}

QStringList TestWireGuardClient::helperCommands() const
{
    // Commands are matched by their prefix, the start verb followed by the quoted helper path, so
    // each call returns the starts and removals of the helper in order.
    return m_service->commandsStarting(QStringLiteral("start: \"") + m_client->programPath());
}

void TestWireGuardClient::dialIn()
{
    const QStringList tokens = commandTokens(helperCommands().value(0));
    m_peer = std::make_unique<QTcpSocket>();
    // Token 4 is the port: tokens 1 to 3 are "--add", the config path and "--port".
    m_peer->connectToHost(QHostAddress::LocalHost, tokens.value(4).toUShort());
    QVERIFY(m_peer->waitForConnected());
}

void TestWireGuardClient::peerSays(const QByteArray &lines)
{
    m_peer->write(lines);
    m_peer->flush();
}

QList<ConnectionState::Id> TestWireGuardClient::states() const
{
    QList<ConnectionState::Id> ids;
    for (const QList<QVariant> &arguments : qAsConst(*m_states))
        ids << arguments.at(0).value<ConnectionState::Id>();
    return ids;
}

// The client asks the process list whether wgtender runs; this stand-in carries that name.
void TestWireGuardClient::fakeRunningHelper()
{
    m_fakeHelper = std::make_unique<QProcess>();
    // "exec -a" starts sleep under the helper's process name, so the client's process lookup finds
    // it running.
    m_fakeHelper->start(QStringLiteral("bash"), { QStringLiteral("-c"), QStringLiteral("exec -a wgtender sleep 600") });
    QVERIFY(m_fakeHelper->waitForStarted());
    QTRY_VERIFY(m_client->isProgramRunning());
}

void TestWireGuardClient::sessionFromStartToStop()
{
    startClient();
    QSignalSpy bytes(m_client.get(), &VpnClient::byteCountChanged);

    // Starting the client first runs the binder program with "--ipv6 disable".
    QVERIFY(!m_service
                 ->commandsStarting(QStringLiteral("start: \"") + QCoreApplication::applicationDirPath()
                     + QStringLiteral("/nicbinder\" \"--ipv6\" \"disable\""))
                 .isEmpty());
    const QString configPath = m_client->configFilePath();
    QCOMPARE(configPath, Utils::programDataPath() + QStringLiteral("/config/wg-brisvanevpn.conf"));
    QCOMPARE(commandTokens(helperCommands().at(0)).mid(1, 3),
        QStringList({ QStringLiteral("--add"), configPath, QStringLiteral("--port") }));
    QFile config(configPath);
    // Owner read permission is granted before the file is opened, so the test can compare its
    // content with configText.
    config.setPermissions(QFile::ReadOwner);
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(config.readAll()), WireGuardClient::configText(usableAccount(), m_data.server));
    QCOMPARE(states(), QList<ConnectionState::Id>({ ConnectionState::Connecting }));

    // The tunnel's ring log lies beside the configuration and is read once the tunnel is up.
    QFile log(QFileInfo(configPath).absolutePath() + QStringLiteral("/log.bin"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    // The zero-filled buffer is a header plus one record. It holds the magic value at offset 0, a
    // count of 1 at offset 4 and the 12 bytes "Interface up" at offset 16. The expected log line
    // shows the epoch as the record's time.
    QByteArray ring(WireGuardLogger::headerSize + WireGuardLogger::recordSize, '\0');
    qToLittleEndian<quint32>(WireGuardLogger::magic, ring.data());
    qToLittleEndian<qint32>(1, ring.data() + 4);
    ring.replace(16, 12, "Interface up");
    log.write(ring);
    log.close();

    m_service->send(QStringLiteral("started:wgtender"));
    QTRY_VERIFY(capturedLogs().contains(QStringLiteral("WireGuardClient: WireGuard process started")));
    dialIn();
    // 1.5 KiB is 1536 bytes and 2 MiB is 2097152 bytes, and they arrive as one byteCountChanged
    // signal.
    peerSays(">STATE:CONNECTED\n>BYTECOUNT:1.5 KiB, 2 MiB\n");
    QTRY_COMPARE(bytes.count(), 1);
    QCOMPARE(bytes.at(0), QVariantList({ quint64(1536), quint64(2097152) }));
    QCOMPARE(states(), QList<ConnectionState::Id>({ ConnectionState::Connecting, ConnectionState::Connected }));
    QVERIFY(capturedLogs().contains(QStringLiteral("WireGuardLogger: 1970-01-01 00:00:00 Interface up")));

    fakeRunningHelper();
    QVERIFY(m_client->disconnectFromServer());
    // Disconnecting sends a second helper command, "--remove" with the same config path.
    QTRY_COMPARE(helperCommands().size(), 2);
    QCOMPARE(commandTokens(helperCommands().at(1)).mid(1), QStringList({ QStringLiteral("--remove"), configPath }));
    QCOMPARE(states().last(), ConnectionState::Disconnecting);

    // The remove run ends while the tunnel's own run still goes on.
    m_service->send(QStringLiteral("finished:0,0,wgtender"));
    // While the fake helper process is still alive, a finished notice only logs that the process
    // is running and does not move the state to Disconnected.
    QTRY_VERIFY(capturedLogs().contains(QStringLiteral("WireGuardClient: Process in running state")));
    m_fakeHelper->kill();
    m_fakeHelper->waitForFinished();
    QTRY_VERIFY(!m_client->isProgramRunning());
    m_service->send(QStringLiteral("finished:0,0,wgtender"));
    QTRY_COMPARE(states().last(), ConnectionState::Disconnected);
    // The four states are Connecting, Connected, Disconnecting and Disconnected.
    QCOMPARE(states().size(), 4);

    const QStringList expectedInOrder {
        QStringLiteral("WireGuardClient: ========== CONNECTING =========="),
        QStringLiteral("WireGuardClient: WireGuard process started"),
        QStringLiteral("WireGuardClient: [>STATE:CONNECTED]"),
        QStringLiteral("WireGuardClient: ========== CONNECTED =========="),
        QStringLiteral("WireGuardClient: Send TERM signal, server state is opened: true"),
        QStringLiteral("WireGuardClient: ========== DISCONNECTING =========="),
        QStringLiteral("WireGuardClient: Stopping Windows service"),
        QStringLiteral("WireGuardClient: Process is finished"),
        QStringLiteral("WireGuardClient: Process finished with code: 0"),
        QStringLiteral("WireGuardClient: ========== DISCONNECTED =========="),
    };
    int position = 0;
    for (const QString &expected : expectedInOrder) {
        // Each search starts where the previous match was found, so the messages must appear in
        // this order, with other lines allowed in between.
        position = capturedLogs().indexOf(expected, position);
        QVERIFY2(position >= 0, qPrintable(expected));
    }
    // Neither byte count report lines nor the private key may ever reach the log.
    for (const QString &line : qAsConst(capturedLogs())) {
        QVERIFY2(!line.contains(QStringLiteral("BYTECOUNT")), qPrintable(line));
        QVERIFY2(!line.contains(privateKey), qPrintable(line));
    }
}

void TestWireGuardClient::reportLines_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QList<ConnectionState::Id>>("expectedStates");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QVariantList>("counters");

    const auto connecting = ConnectionState::Connecting;
    const auto error = ConnectionState::Error;
    QTest::newRow("error with text") << QByteArray(">STATE:ERROR:Handshake failed\n") << QByteArray()
                                     << QList<ConnectionState::Id> { connecting, error }
                                     << QStringLiteral("Handshake failed") << QVariantList();
    // An error with no text keeps the last error text, "No route", even after a Disconnected
    // report has come in between.
    QTest::newRow("bare error keeps the previous text")
        << QByteArray(">STATE:ERROR:No route\n>STATE:DISCONNECTED\n>STATE:ERROR\n") << QByteArray()
        << QList<ConnectionState::Id> { connecting, error, ConnectionState::Disconnected, error }
        << QStringLiteral("No route") << QVariantList();
    // An error line with four colon-separated parts sets no new text, so the text stays empty.
    QTest::newRow("error of four parts keeps the previous text")
        << QByteArray(">STATE:ERROR:a:b\n") << QByteArray() << QList<ConnectionState::Id> { connecting, error }
        << QString() << QVariantList();
    // The line after a bad counter line waits in the buffer until the next notification.
    QTest::newRow("three counters end the notification")
        << QByteArray(">STATE:CONNECTED\n>BYTECOUNT:1 B, 2 B, 3 B\n>BYTECOUNT:5 B, 6 B\n")
        << QByteArray(">BYTECOUNT:7 B, 8 B\n") << QList<ConnectionState::Id> { connecting, ConnectionState::Connected }
        << QString()
        << QVariantList { QVariantList { quint64(5), quint64(6) }, QVariantList { quint64(7), quint64(8) } };
    // 2.5 MiB is 2.5 × 1048576 = 2621440 bytes.
    QTest::newRow("counters in size texts")
        << QByteArray(">BYTECOUNT:2.5 MiB, 512 B\n") << QByteArray() << QList<ConnectionState::Id> { connecting }
        << QString() << QVariantList { QVariantList { quint64(2621440), quint64(512) } };
}

void TestWireGuardClient::reportLines()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QList<ConnectionState::Id>, expectedStates);
    QFETCH(QString, lastText);
    QFETCH(QVariantList, counters);

    startClient();
    QSignalSpy bytes(m_client.get(), &VpnClient::byteCountChanged);
    dialIn();
    peerSays(first);
    QTRY_COMPARE(states(), expectedStates);
    if (!second.isEmpty()) {
        // Before the second write, the line after the bad counter line must not have been reported
        // yet.
        QCOMPARE(bytes.count(), 0);
        peerSays(second);
    }
    QTRY_COMPARE(bytes.count(), counters.size());
    for (int i = 0; i < counters.size(); ++i)
        QCOMPARE(QVariant(bytes.at(i)), counters.at(i));
    // Arguments 1 and 3 of the last state change both carry the error text.
    QCOMPARE(m_states->last().at(1).toString(), lastText);
    QCOMPARE(m_states->last().at(3).toString(), lastText);
}

void TestWireGuardClient::crashExitReconnects()
{
    startClient();
    m_service->send(QStringLiteral("started:wgtender"));
    // The client reports Disconnected with the text "CrashExit". Because autoReconnect is set, it
    // then goes to Reconnecting.
    m_service->send(QStringLiteral("finished:0,1,wgtender"));
    QTRY_COMPARE(states(),
        QList<ConnectionState::Id>(
            { ConnectionState::Connecting, ConnectionState::Disconnected, ConnectionState::Reconnecting }));
    QCOMPARE(m_states->at(1).at(1).toString(), QStringLiteral("CrashExit"));
}

void TestWireGuardClient::helperClosingTheConnectionDisconnects()
{
    startClient();
    dialIn();
    peerSays(">STATE:CONNECTED\n");
    QTRY_COMPARE(states().last(), ConnectionState::Connected);
    // When the management peer closes the connection, the client moves to Disconnected.
    m_peer->disconnectFromHost();
    QTRY_COMPARE(states().last(), ConnectionState::Disconnected);
}

void TestWireGuardClient::stopWithoutRunningHelper()
{
    startClient();
    QVERIFY(m_client->disconnectFromServer());
    // With no helper process running, disconnecting goes straight to Disconnected and sends no
    // remove command.
    QCOMPARE(states(), QList<ConnectionState::Id>({ ConnectionState::Connecting, ConnectionState::Disconnected }));
    QCOMPARE(helperCommands().size(), 1);
}

void TestWireGuardClient::undeletableConfigTakesNumberedName()
{
    // A folder of the configuration's name cannot be removed like a file, as a read-only file on Windows.
    const QString folder = Utils::programDataPath() + QStringLiteral("/config");
    QFile::remove(folder + QStringLiteral("/wg-brisvanevpn.conf"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/wg-brisvanevpn.conf/blocked")));
    startClient();
    // The blocked default name makes the client use the next free number, and a reconnect moves on
    // to number 2.
    QCOMPARE(m_client->configFilePath(), folder + QStringLiteral("/wg-brisvanevpn1.conf"));
    m_client->disconnectFromServer();
    QVERIFY(m_client->connectToServer());
    QCOMPARE(m_client->configFilePath(), folder + QStringLiteral("/wg-brisvanevpn2.conf"));
    // Removes the blocking folder, so later tests see the default config name again.
    QVERIFY(QDir(folder + QStringLiteral("/wg-brisvanevpn.conf")).removeRecursively());
}

void TestWireGuardClient::emptyServerIsError()
{
    m_data.server.clear();
    m_client = std::make_unique<WireGuardClient>(nullptr, 0);
    QSignalSpy states(m_client.get(), &VpnClient::connectionStateChanged);
    QTest::ignoreMessage(QtCriticalMsg, "WireGuardClient: Server name is empty!");
    m_client->setConnectionData(m_data);
    QVERIFY(!m_client->connectToServer());
    // An empty server name gives exactly one state change, Error with the same text as the log,
    // and connectToServer fails.
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<ConnectionState::Id>(), ConnectionState::Error);
    QCOMPARE(states.at(0).at(1).toString(), QStringLiteral("Server name is empty!"));
}

QTEST_GUILESS_MAIN(TestWireGuardClient)
#include "tst_wireguardclient.moc"
