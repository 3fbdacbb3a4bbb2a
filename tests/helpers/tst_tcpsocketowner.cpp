/*
 * Tests the lookup of which local process owns a TCP connection. parseTcpTable reads kernel TCP
 * table text into entries holding addresses, ports, uid and inode. tcpSocketOwner takes the two
 * endpoints of a connection and finds the owning pid and uid, and processExecutable maps a pid to
 * its program path. The first test uses fixture files; the other two use live loopback sockets
 * made by this process.
 */
#include "platform/TcpSocketOwner.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <unistd.h>

class TestTcpSocketOwner : public QObject {
    Q_OBJECT

private slots:
    void parsesKernelTables_data();
    void parsesKernelTables();
    void findsOwnerOfLoopbackConnection();
    void unknownConnectionHasNoOwner();
};

void TestTcpSocketOwner::parsesKernelTables_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("local");
    QTest::addColumn<int>("localPort");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<int>("remotePort");
    QTest::addColumn<qint64>("uid");
    QTest::addColumn<quint64>("inode");

    // Columns give the fixture file, its expected entry count, the row to check and that row's
    // fields; the IPv6 fixture has two rows, one of them with IPv4-mapped addresses.
    QTest::newRow("ipv4 listener") << "proc-net-tcp.txt" << 3 << 0 << "127.0.0.1" << 6453 << "0.0.0.0" << 0 << qint64(0)
                                   << quint64(21345);
    QTest::newRow("ipv4 connection") << "proc-net-tcp.txt" << 3 << 1 << "127.0.0.1" << 54321 << "127.0.0.1" << 6453
                                     << qint64(1000) << quint64(98765);
    QTest::newRow("ipv4 lan") << "proc-net-tcp.txt" << 3 << 2 << "192.168.1.2" << 22 << "192.168.1.100" << 50000
                              << qint64(0) << quint64(555);
    QTest::newRow("ipv6 loopback") << "proc-net-tcp6.txt" << 2 << 0 << "::1" << 6453 << "::" << 0 << qint64(0)
                                   << quint64(4242);
    QTest::newRow("ipv4-mapped") << "proc-net-tcp6.txt" << 2 << 1 << "::ffff:127.0.0.1" << 54322 << "::ffff:127.0.0.1"
                                 << 6453 << qint64(998) << quint64(4343);
}

void TestTcpSocketOwner::parsesKernelTables()
{
    QFETCH(QString, file);
    QFETCH(int, entries);
    QFETCH(int, row);
    QFETCH(QString, local);
    QFETCH(int, localPort);
    QFETCH(QString, remote);
    QFETCH(int, remotePort);
    QFETCH(qint64, uid);
    QFETCH(quint64, inode);

    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        QSKIP("The fixtures hold addresses in little-endian word order");
    QFile fixture(QStringLiteral(TEST_DATA_DIR "/platform/") + file);
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // parseTcpTable is given the whole file contents at once.
    const QVector<Platform::TcpTableEntry> parsed = Platform::parseTcpTable(fixture.readAll());
    QCOMPARE(parsed.size(), entries);
    const Platform::TcpTableEntry &entry = parsed.at(row);
    QCOMPARE(entry.localAddress, QHostAddress(local));
    QCOMPARE(int(entry.localPort), localPort);
    QCOMPARE(entry.remoteAddress, QHostAddress(remote));
    QCOMPARE(int(entry.remotePort), remotePort);
    QCOMPARE(entry.uid, uid);
    QCOMPARE(entry.inode, inode);
}

void TestTcpSocketOwner::findsOwnerOfLoopbackConnection()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(10000));
    QVERIFY(server.waitForNewConnection(10000));
    // accepted is the server's end, so its peer address and port belong to the client socket
    // created above in this process.
    QTcpSocket *accepted = server.nextPendingConnection();

    // The first pair is the client end and the second the server end; the owner found must be this
    // test process, under the current uid, running this test binary.
    const Platform::SocketOwner owner = Platform::tcpSocketOwner(
        accepted->peerAddress(), accepted->peerPort(), accepted->localAddress(), accepted->localPort());
    QVERIFY(owner.isValid());
    QCOMPARE(owner.pid, QCoreApplication::applicationPid());
    QCOMPARE(owner.uid, qint64(getuid()));
    QCOMPARE(Platform::processExecutable(owner.pid), QCoreApplication::applicationFilePath());
}

void TestTcpSocketOwner::unknownConnectionHasNoOwner()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const Platform::SocketOwner owner
        = Platform::tcpSocketOwner(QHostAddress::LocalHost, 1, QHostAddress::LocalHost, server.serverPort());
    QVERIFY(!owner.isValid());
    // pid 0 yields an empty path.
    QVERIFY(Platform::processExecutable(0).isEmpty());
}

QTEST_GUILESS_MAIN(TestTcpSocketOwner)
#include "tst_tcpsocketowner.moc"
