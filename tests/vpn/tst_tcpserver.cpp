/*
 * Checks TcpServer, a server for one connection at a time that exchanges newline-ended lines with
 * a single peer. The tests cover: line reads that keep partial input buffered, writes, refusal of
 * a second peer, a restart that drops the current peer, behaviour after the peer closes, and
 * pluggable peer checks. The last two tests use the built-in peer check. As root, they need a
 * separate process under another account to act as a peer without the service's rights.
 */
#include "vpn/TcpServer.h"

#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
const QString loopback = QStringLiteral("127.0.0.1");

// Connecting is asynchronous, so callers wait on the socket's or the server's state before they
// use it.
std::unique_ptr<QTcpSocket> dial(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket;
}

// These tests are about the line channel, not about who may use it.
void trustEveryPeer(TcpServer &server)
{
    server.setPeerCheck([](const QTcpSocket &) { return true; });
}

// Lines the server has received, waiting for more until count arrived or nothing comes.
QStringList readLines(TcpServer &server, int count)
{
    // The spy is created before the first read, so data that arrives between a read and the wait
    // is still noticed.
    QSignalSpy readyRead(&server, &TcpServer::readyRead);
    QStringList lines;
    // An empty readLine means no complete line is buffered yet. The loop then waits for readyRead
    // and stops when the wait times out, so a short result shows up as a failed comparison instead
    // of a hang.
    while (lines.size() < count) {
        const QString line = server.readLine();
        if (!line.isEmpty())
            lines << line;
        else if (!readyRead.wait())
            break;
    }
    return lines;
}
} // namespace

class TestTcpServer : public QObject {
    Q_OBJECT

private slots:
    void exchangesLines();
    void acceptsOneConnectionPerStart();
    void restartDropsPreviousConnection();
    void closedConnectionNeitherReadsNorWrites();
    void refusedPeerLeavesServerListening();
    void busyPortFailsToStart();
    void refusesPeerWithoutServiceRights();
    void acceptsPeerWithServiceRights();
};

void TestTcpServer::exchangesLines()
{
    TcpServer server;
    trustEveryPeer(server);
    QSignalSpy started(&server, &TcpServer::serverStarted);
    // Port 0 lets the system choose, and serverPort reports the chosen port.
    QVERIFY(server.start(loopback, 0));
    QCOMPARE(started.count(), 1);
    QVERIFY(!server.isConnected());

    auto peer = dial(server.serverPort());
    QTRY_VERIFY(server.isConnected());
    peer->write("first line\nsecond line\npartial");
    QCOMPARE(readLines(server, 2), QStringList({ QStringLiteral("first line\n"), QStringLiteral("second line\n") }));
    // "partial" has no newline yet, so it is held back until the rest arrives, and then it is
    // returned as one line.
    QCOMPARE(server.readLine(), QString());
    peer->write(" end\n");
    QCOMPARE(readLines(server, 1), QStringList({ QStringLiteral("partial end\n") }));

    // write returns the number of bytes sent, here 9 for "state on\n".
    QCOMPARE(server.write("state on\n"), qint64(9));
    QTRY_COMPARE(peer->bytesAvailable(), qint64(9));
    QCOMPARE(peer->readAll(), QByteArray("state on\n"));
}

void TestTcpServer::acceptsOneConnectionPerStart()
{
    TcpServer server;
    trustEveryPeer(server);
    QVERIFY(server.start(loopback, 0));
    const quint16 port = server.serverPort();
    auto first = dial(port);
    QTRY_VERIFY(server.isConnected());

    auto second = dial(port);
    QSignalSpy secondError(second.get(), &QTcpSocket::errorOccurred);
    // While one peer is connected, a second dial is refused, and the first connection is left as
    // it was.
    QVERIFY(secondError.wait());
    QCOMPARE(second->error(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(first->state(), QAbstractSocket::ConnectedState);
}

void TestTcpServer::restartDropsPreviousConnection()
{
    TcpServer server;
    trustEveryPeer(server);
    QVERIFY(server.start(loopback, 0));
    auto first = dial(server.serverPort());
    QTRY_VERIFY(server.isConnected());

    // Starting again while connected closes the current peer, and the server listens anew for the
    // next one.
    QVERIFY(server.start(loopback, 0));
    QVERIFY(!server.isConnected());
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);

    auto next = dial(server.serverPort());
    QTRY_VERIFY(server.isConnected());
    next->write("hello\n");
    QCOMPARE(readLines(server, 1), QStringList { QStringLiteral("hello\n") });
}

void TestTcpServer::closedConnectionNeitherReadsNorWrites()
{
    TcpServer server;
    trustEveryPeer(server);
    QVERIFY(server.start(loopback, 0));
    auto peer = dial(server.serverPort());
    QTRY_VERIFY(server.isConnected());

    QSignalSpy socketError(&server, &TcpServer::socketError);
    QTest::ignoreMessage(QtWarningMsg, "TcpServer: On error: The remote host closed the connection");
    peer->close();
    QVERIFY(socketError.wait());
    QCOMPARE(socketError.at(0).at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::RemoteHostClosedError);

    QVERIFY(!server.isConnected());
    // With no open socket, write sends nothing and returns 0, and readLine logs a warning and
    // returns an empty string.
    QCOMPARE(server.write("signal SIGTERM\r\n"), qint64(0));
    QTest::ignoreMessage(QtWarningMsg, "TcpServer: Socket is not opened");
    QCOMPARE(server.readLine(), QString());
}

void TestTcpServer::refusedPeerLeavesServerListening()
{
    TcpServer server;
    int checks = 0;
    // The check refuses the first caller and accepts every later one. The count of 2 below shows
    // that it ran once for each dial.
    server.setPeerCheck([&checks](const QTcpSocket &) { return ++checks > 1; });
    QVERIFY(server.start(loopback, 0));

    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^TcpServer: Refused connection from port \\d+")));
    auto intruder = dial(server.serverPort());
    // A refused peer is disconnected, and the server keeps listening for the next one.
    QTRY_COMPARE(intruder->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!server.isConnected());

    auto trusted = dial(server.serverPort());
    QTRY_VERIFY(server.isConnected());
    QCOMPARE(checks, 2);
    trusted->write("line\n");
    QCOMPARE(readLines(server, 1), QStringList { QStringLiteral("line\n") });
}

void TestTcpServer::busyPortFailsToStart()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    TcpServer server;
    trustEveryPeer(server);
    QSignalSpy started(&server, &TcpServer::serverStarted);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^TcpServer: Can't start TCP server, \\d+,.+")));
    // The occupant holds the port, so start fails, logs the port with an error text, and never
    // emits serverStarted.
    QVERIFY(!server.start(loopback, occupant.serverPort()));
    QCOMPARE(started.count(), 0);
    QVERIFY(!server.isConnected());
}

void TestTcpServer::refusesPeerWithoutServiceRights()
{
    TcpServer server;
    // No peer check is set here, so the server's built-in check decides.
    QVERIFY(server.start(loopback, 0));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^TcpServer: Refused connection from port \\d+")));

    std::unique_ptr<QTcpSocket> inProcessPeer;
    QProcess outsider;
    if (geteuid() == 0) {
        // As root the test's own sockets are privileged, so the peer is a process of the nobody account.
        outsider.start(QStringLiteral("setpriv"),
            { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                QStringLiteral("bash"), QStringLiteral("-c"),
                QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && read -r -u 3 line").arg(server.serverPort()) });
        // The exit status type must be registered before a spy can record the finished signal's
        // arguments.
        qRegisterMetaType<QProcess::ExitStatus>();
        QSignalSpy finished(&outsider, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        QVERIFY(finished.wait(20000));
    } else {
        inProcessPeer = dial(server.serverPort());
        QTRY_COMPARE(inProcessPeer->state(), QAbstractSocket::UnconnectedState);
    }
    QVERIFY(!server.isConnected());
}

void TestTcpServer::acceptsPeerWithServiceRights()
{
    // Only a root process dials in with the service's rights, so the test is skipped for other
    // users.
    if (geteuid() != 0)
        QSKIP("only a root process can dial in with the service's rights");
    TcpServer server;
    QVERIFY(server.start(loopback, 0));
    auto peer = dial(server.serverPort());
    QTRY_VERIFY(server.isConnected());
}

QTEST_GUILESS_MAIN(TestTcpServer)
#include "tst_tcpserver.moc"
