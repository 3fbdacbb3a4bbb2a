/*
 * Checks PortChecker, which dials a list of ports on one host and reports the ports that answer.
 * Some rows use real loopback listeners next to a port that is known to be closed. Other rows call
 * the private slots onPortIsAvailable and onTimeout directly, to pin down the reporting rules
 * without any network timing: stop-at-first mode, and no timeout signal once a port has answered.
 */
#include "vpn/PortChecker.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
const QString loopback = QStringLiteral("127.0.0.1");

// A loopback port on which nothing listens, so a connection attempt is refused at once.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The server is destroyed on return, so the port it
    // held is closed again.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
} // namespace

class TestPortChecker : public QObject {
    Q_OBJECT

private slots:
    void reportsAnsweringPorts_data();
    void reportsAnsweringPorts();
    void stopAtFirstReportsOnlyFirstOfSamePass();
    void timesOutWhenNothingAnswers();
    void timeoutAfterSuccessIsSilent();
};

void TestPortChecker::reportsAnsweringPorts_data()
{
    QTest::addColumn<bool>("stopAtFirst");
    QTest::addColumn<int>("listeners");
    QTest::addColumn<int>("reports");

    QTest::newRow("stop at first, one listener") << true << 1 << 1;
    QTest::newRow("stop at first, two listeners") << true << 2 << 1;
    QTest::newRow("every port, two listeners") << false << 2 << 2;
}

void TestPortChecker::reportsAnsweringPorts()
{
    QFETCH(bool, stopAtFirst);
    QFETCH(int, listeners);
    QFETCH(int, reports);

    std::vector<std::unique_ptr<QTcpServer>> servers;
    // The closed port comes first, so a checker that stops at the first refusal would report
    // nothing.
    QList<quint16> ports { closedPort() };
    QList<quint16> open;
    for (int i = 0; i < listeners; ++i) {
        servers.push_back(std::make_unique<QTcpServer>());
        QVERIFY(servers.back()->listen(QHostAddress::LocalHost, 0));
        ports << servers.back()->serverPort();
        open << servers.back()->serverPort();
    }

    PortChecker checker(loopback, ports, 20);
    QSignalSpy available(&checker, &PortChecker::portIsAvailable);
    QSignalSpy timeout(&checker, &PortChecker::timeout);
    checker.start(stopAtFirst);

    // With stop-at-first, two listeners still give only one report; without it, each listener
    // gives one.
    QTRY_COMPARE(available.count(), reports);
    // Every listener has seen its dial, so a late second report would have come by now.
    for (const auto &server : servers)
        QTRY_VERIFY(server->hasPendingConnections());
    // Runs any queued events once more, so that a late extra report would be counted before the
    // second comparison.
    QCoreApplication::processEvents();
    QCOMPARE(available.count(), reports);
    QList<quint16> reported;
    for (const QList<QVariant> &arguments : qAsConst(available))
        reported << arguments.at(0).value<quint16>();
    for (const quint16 port : qAsConst(reported))
        QVERIFY(open.contains(port));
    // A port reported twice would make the set smaller than the list.
    QCOMPARE(QSet<quint16>(reported.begin(), reported.end()).size(), reported.size());
    QCOMPARE(timeout.count(), 0);
}

void TestPortChecker::stopAtFirstReportsOnlyFirstOfSamePass()
{
    PortChecker checker(loopback, { 1001, 1002 }, 20);
    QSignalSpy available(&checker, &PortChecker::portIsAvailable);
    checker.start(true);
    // Port 1002 is delivered before 1001. Only 1002 is reported, so stop-at-first follows arrival
    // order, not the order of the port list.
    QMetaObject::invokeMethod(&checker, "onPortIsAvailable", Q_ARG(quint16, 1002));
    QMetaObject::invokeMethod(&checker, "onPortIsAvailable", Q_ARG(quint16, 1001));
    QCOMPARE(available.count(), 1);
    QCOMPARE(available.at(0).at(0).value<quint16>(), quint16(1002));
}

void TestPortChecker::timesOutWhenNothingAnswers()
{
    // A single closed port with a check time of 1 is expected to time out well within the 10000 ms
    // the spy waits.
    PortChecker checker(loopback, { closedPort() }, 1);
    QSignalSpy available(&checker, &PortChecker::portIsAvailable);
    QSignalSpy timeout(&checker, &PortChecker::timeout);
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^PortChecker: Checking: \\d+$")));
    QTest::ignoreMessage(QtInfoMsg, "PortChecker: Timeout");
    checker.start(true);
    QVERIFY(timeout.wait(10000));
    QCOMPARE(timeout.count(), 1);
    QCOMPARE(available.count(), 0);
}

void TestPortChecker::timeoutAfterSuccessIsSilent()
{
    PortChecker checker(loopback, { 1001 }, 20);
    QSignalSpy timeout(&checker, &PortChecker::timeout);
    checker.start(false);
    // Once a port has answered, a later timeout emits no timeout signal, even in every-port mode.
    QMetaObject::invokeMethod(&checker, "onPortIsAvailable", Q_ARG(quint16, 1001));
    QMetaObject::invokeMethod(&checker, "onTimeout");
    QCOMPARE(timeout.count(), 0);
}

QTEST_GUILESS_MAIN(TestPortChecker)
#include "tst_portchecker.moc"
