/*
 * Tests the controller's WebSocket link to the service. The cases cover the handshake, queuing
 * while the link is down, reconnection, how incoming frames are trimmed, logged and handed on, and
 * the one-time initial connection status. A local fake server records every text frame and lets a
 * test answer or cut the client. Controllers get a short retry interval so reconnection fits
 * inside the test waits, and an inert controller built with false is checked on its own.
 */
#include "service/ServiceController.h"

#include <QSignalSpy>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

namespace {
// Retry interval in milliseconds, well below the default QTRY timeout, so a reconnection completes
// within one wait.
constexpr int testInterval = 100;
} // namespace

// Plays keelhaven on loopback: records every frame and lets the test answer or drop the client.
class FakeService : public QObject {
    Q_OBJECT

public:
    // Port 0 lets the system choose a free port. A given port lets a later instance take over a
    // port that a controller is already retrying.
    explicit FakeService(quint16 port = 0)
        : m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    {
        // Without a listening server no test here can run, so a failure stops the program.
        if (!m_server.listen(QHostAddress::LocalHost, port))
            qFatal("Cannot listen");
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // Every pending client is accepted, but only the latest becomes m_client, so send and
            // dropClient act on the newest connection.
            while (QWebSocket *client = m_server.nextPendingConnection()) {
                client->setParent(this);
                m_client = client;
                ++connections;
                connect(
                    client, &QWebSocket::textMessageReceived, this, [this](const QString &frame) { frames << frame; });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    void send(const QString &frame) { m_client->sendTextMessage(frame); }
    void dropClient() { m_client->close(); }

    QStringList frames;
    // Counts accepted connections, so a test can see that the controller connected again.
    int connections = 0;

private:
    QWebSocketServer m_server;
    // QPointer becomes null once the client object is destroyed.
    QPointer<QWebSocket> m_client;
};

class TestServiceController : public QObject {
    Q_OBJECT

private slots:
    void commandsGivenWhileDownFollowInitInOrder();
    void initIsNotRepeatedOnReconnection();
    void terminatorIsCutBeforeHandingOn_data();
    void terminatorIsCutBeforeHandingOn();
    void startCommandIsLoggedWithoutDirectories();
    void initialStatusAtFirstSocketError();
    void initialStatusOnceWhenServiceComesLate();
    void inertControllerDropsCommands();
    void emptyCommandIsNotSent();
};

void TestServiceController::commandsGivenWhileDownFollowInitInOrder()
{
    FakeService service;
    ServiceController controller(true, nullptr, service.port(), testInterval);
    // Both commands are given before the connection is up. They must still arrive after the
    // handshake and in call order.
    controller.sendCommand(QStringLiteral("stop: <openvpn>"));
    controller.sendCommand(QStringLiteral("start: <kill dns>"));

    QTRY_COMPARE(service.frames,
        QStringList({ QStringLiteral("init: connection"), QStringLiteral("stop: <openvpn>"),
            QStringLiteral("start: <kill dns>") }));
    // Once connected, a new command goes straight out as the fourth frame.
    controller.sendCommand(QStringLiteral("stop: <wgtender>"));
    QTRY_COMPARE(service.frames.size(), 4);
    QCOMPARE(service.frames.last(), QStringLiteral("stop: <wgtender>"));
}

void TestServiceController::initIsNotRepeatedOnReconnection()
{
    FakeService service;
    ServiceController controller(true, nullptr, service.port(), testInterval);
    QSignalSpy connected(&controller, &ServiceController::connected);
    QSignalSpy disconnected(&controller, &ServiceController::disconnected);
    QTRY_COMPARE(service.frames, QStringList { QStringLiteral("init: connection") });

    // Losing the connection is logged as critical, and the test fails unless that message appears.
    QTest::ignoreMessage(QtCriticalMsg, "ServiceController: Connection lost");
    service.dropClient();
    QTRY_COMPARE(disconnected.count(), 1);
    controller.sendCommand(QStringLiteral("stop: <openvpn>"));
    // This is the second connection, yet the frame that follows it is the command, not a new
    // handshake.
    QTRY_COMPARE(connected.count(), 2);
    QCOMPARE(service.connections, 2);
    QTRY_COMPARE(service.frames.size(), 2);
    QCOMPARE(service.frames.last(), QStringLiteral("stop: <openvpn>"));

    // An explicit call still sends the handshake over the live connection.
    controller.sendInitCommand();
    QTRY_COMPARE(service.frames.size(), 3);
    QCOMPARE(service.frames.last(), QStringLiteral("init: connection"));
}

void TestServiceController::terminatorIsCutBeforeHandingOn_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QStringList>("handedOn");

    QTest::newRow("status line with line feed")
        << QStringLiteral("finished:0,1,openvpn\n") << QStringLiteral("finished:0,1,openvpn")
        << QStringList { QStringLiteral("finished:0,1,openvpn") };
    // The cut is made by position. Whatever the last character is, it is removed, even when it is
    // not a line feed.
    QTest::newRow("any last character is cut")
        << QStringLiteral("started:openvpnX") << QStringLiteral("started:openvpn")
        << QStringList { QStringLiteral("started:openvpn") };
    // A frame that is only the terminator becomes empty. It is logged as an empty pair of brackets
    // and is not handed on.
    QTest::newRow("terminator only") << QStringLiteral("\n") << QString() << QStringList();
    // The log shows white space collapsed to single spaces with the ends trimmed. Processes
    // receive the text as it was, tab and trailing space included.
    QTest::newRow("white space kept for processes")
        << QStringLiteral("hello\tthere \n") << QStringLiteral("hello there")
        << QStringList { QStringLiteral("hello\tthere ") };
}

void TestServiceController::terminatorIsCutBeforeHandingOn()
{
    QFETCH(QString, frame);
    QFETCH(QString, logged);
    QFETCH(QStringList, handedOn);

    FakeService service;
    ServiceController controller(true, nullptr, service.port(), testInterval);
    QSignalSpy output(&controller, &ServiceController::processOutput);
    QTRY_COMPARE(service.frames.size(), 1);

    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("ServiceController: Received data: [%1]").arg(logged)));
    service.send(frame);
    // A sentinel frame proves that the frame under test has been handled.
    service.send(QStringLiteral("sentinel."));
    // The sentinel loses its final dot in the same way, so exactly one entry more than the row
    // lists is expected.
    QTRY_COMPARE(output.count(), handedOn.size() + 1);
    QStringList received;
    for (const QList<QVariant> &arguments : qAsConst(output))
        received << arguments.at(0).toString();
    QCOMPARE(received, handedOn + QStringList { QStringLiteral("sentinel") });
}

void TestServiceController::startCommandIsLoggedWithoutDirectories()
{
    FakeService service;
    ServiceController controller(true, nullptr, service.port(), testInterval);
    QTRY_COMPARE(service.frames.size(), 1);

    const QString command = QStringLiteral("start: \"/opt/brisvane/openvpn/bin/openvpn\" \"--config\" "
                                           "\"/tmp/conf/a.ovpn\"");
    // The logged form drops the quotes and each path's directories. The frame actually sent keeps
    // the full command text.
    QTest::ignoreMessage(QtInfoMsg, "ServiceController: Send data: [start: openvpn --config a.ovpn]");
    controller.sendCommand(command);
    QTRY_COMPARE(service.frames.size(), 2);
    QCOMPARE(service.frames.last(), command);
}

void TestServiceController::initialStatusAtFirstSocketError()
{
    quint16 port = 0;
    {
        // The probe takes a free port and gives it back when destroyed. No one is then listening
        // there, so the controller's connection is refused.
        FakeService probe;
        port = probe.port();
    }
    // The interval is far beyond the wait, so only the refused connection can bring the status.
    ServiceController controller(true, nullptr, port, 600000);
    QSignalSpy initial(&controller, &ServiceController::initialConnectionStatusChanged);
    QVERIFY(initial.wait());
    // Exactly one emission, caused by the first socket error.
    QCOMPARE(initial.count(), 1);
}

void TestServiceController::initialStatusOnceWhenServiceComesLate()
{
    quint16 port = 0;
    {
        FakeService probe;
        port = probe.port();
    }
    ServiceController controller(true, nullptr, port, testInterval);
    QSignalSpy initial(&controller, &ServiceController::initialConnectionStatusChanged);
    QSignalSpy output(&controller, &ServiceController::processOutput);
    QSignalSpy connected(&controller, &ServiceController::connected);
    // The initial status comes from the refused first attempt, before any service listens.
    QVERIFY(initial.wait());

    // The service now listens on the same port, and the controller's next retry reaches it.
    FakeService service(port);
    QVERIFY(connected.wait());
    QTRY_COMPARE(service.frames, QStringList { QStringLiteral("init: connection") });
    // A later successful connection does not emit the initial status a second time.
    QCOMPARE(initial.count(), 1);

    // Replies must reach the processes even though the first connection came after the initial status.
    service.send(QStringLiteral("started:openvpn\n"));
    QTRY_COMPARE(output.count(), 1);
    QCOMPARE(output.first().at(0).toString(), QStringLiteral("started:openvpn"));
    QCOMPARE(initial.count(), 1);
}

void TestServiceController::inertControllerDropsCommands()
{
    // Built with false: commands and status requests are dropped, and sendData returns 0.
    ServiceController controller(false);
    QSignalSpy initial(&controller, &ServiceController::initialConnectionStatusChanged);
    controller.sendCommand(QStringLiteral("stop: <openvpn>"));
    controller.sendInitialConnectionStatus();
    QCOMPARE(controller.sendData(QStringLiteral("init: connection")), 0);
    QCOMPARE(initial.count(), 0);
    // instance() returns the inert controller as well.
    QCOMPARE(ServiceController::instance(), &controller);
}

void TestServiceController::emptyCommandIsNotSent()
{
    FakeService service;
    ServiceController controller(true, nullptr, service.port(), testInterval);
    QTRY_COMPARE(service.frames.size(), 1);
    QTest::ignoreMessage(QtInfoMsg, "ServiceController: Invalid command");
    // The empty command is rejected with an info log. Because the next command arrives as the
    // second frame, nothing was sent for the empty one.
    controller.sendCommand(QString());
    controller.sendCommand(QStringLiteral("stop: <dns>"));
    QTRY_COMPARE(service.frames.size(), 2);
    QCOMPARE(service.frames.last(), QStringLiteral("stop: <dns>"));
}

QTEST_GUILESS_MAIN(TestServiceController)
#include "tst_servicecontroller.moc"
