/*
 * Checks how a service process object reads the status lines the controller hands on, and which
 * commands it sends. Lines are emitted straight from an inert controller's processOutput signal.
 * The test compares the started, finished and error emissions and the numeric state with the table
 * values. A separate test records real frames through a loopback WebSocket server to see the exact
 * start, stop and kill commands.
 */
#include "service/ServiceController.h"
#include "service/VpnProcess.h"

#include <QSignalSpy>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

class TestServiceProcess : public QObject {
    Q_OBJECT

private slots:
    void statusLinesRoutedByName_data();
    void statusLinesRoutedByName();
    void commandsReachTheService();
    void killLeavesStateUntilServiceReports();
};

void TestServiceProcess::statusLinesRoutedByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("started");
    QTest::addColumn<QVariantList>("finished");
    QTest::addColumn<QVariantList>("error");
    QTest::addColumn<int>("state");

    // The empty list marks a signal that must not be emitted. The state is 1 after start, 2 after
    // a started line, and 0 after a finished line or a failed start.
    const QVariantList none;
    QTest::newRow("started without code") << "openvpn"
                                          << "started:openvpn" << 1 << none << none << 2;
    // A started line may carry a process id and code before the name. Code 0 counts the same as no
    // code.
    QTest::newRow("started with code 0") << "dns"
                                         << "started:4711,0,dns" << 1 << none << none << 2;
    QTest::newRow("finished with exit code") << "openvpn"
                                             << "finished:0,1,openvpn" << 0 << QVariantList { 1 } << none << 0;
    // The code is read from the second field. With only two fields that field is the name, which
    // parses as 0.
    QTest::newRow("two fields: code is the name") << "openvpn"
                                                  << "finished:1,openvpn" << 0 << QVariantList { 0 } << none << 0;
    // A started line with a nonzero code is a failed start. error carries the code, no started
    // signal follows, and the state drops to 0.
    QTest::newRow("failed start") << "killswitch"
                                  << "started:0,2,killswitch" << 0 << none << QVariantList { 2 } << 0;
    // A code that is not a number counts as 0, so the start succeeds.
    QTest::newRow("code not a number") << "openvpn"
                                       << "started:0,x,openvpn" << 1 << none << none << 2;
    // Lines for another name, or lines that only resemble a status line, leave the state at 1 and
    // emit nothing.
    QTest::newRow("other process") << "openvpn"
                                   << "finished:0,1,dns" << 0 << none << none << 1;
    QTest::newRow("name compared case-sensitively") << "openvpn"
                                                    << "finished:0,1,OpenVPN" << 0 << none << none << 1;
    QTest::newRow("prefix case-sensitive") << "openvpn"
                                           << "Started:openvpn" << 0 << none << none << 1;
    QTest::newRow("prefix not at start") << "openvpn"
                                         << "xstarted:openvpn" << 0 << none << none << 1;
    QTest::newRow("other text") << "openvpn"
                                << "hello" << 0 << none << none << 1;
}

void TestServiceProcess::statusLinesRoutedByName()
{
    QFETCH(QString, name);
    QFETCH(QString, line);
    QFETCH(int, started);
    QFETCH(QVariantList, finished);
    QFETCH(QVariantList, error);
    QFETCH(int, state);

    // The controller exists before the process. The process is given no controller, yet it
    // receives the controller's processOutput.
    ServiceController controller(false);
    ServiceProcess process(name);
    QSignalSpy startedSpy(&process, &ServiceProcess::started);
    QSignalSpy finishedSpy(&process, &ServiceProcess::finished);
    QSignalSpy errorSpy(&process, &ServiceProcess::error);
    // Starting only moves the state to 1. The status line decides the rest.
    process.start(QStringList { QStringLiteral("/opt/") + name });
    QCOMPARE(process.state(), 1);

    // Sender and receiver share a thread, so the slots run before the comparisons below.
    emit controller.processOutput(line);

    QCOMPARE(startedSpy.count(), started);
    QVariantList finishedCodes;
    for (const QList<QVariant> &arguments : qAsConst(finishedSpy))
        finishedCodes << arguments.at(0);
    QCOMPARE(finishedCodes, finished);
    QVariantList errorCodes;
    for (const QList<QVariant> &arguments : qAsConst(errorSpy))
        errorCodes << arguments.at(0);
    QCOMPARE(errorCodes, error);
    QCOMPARE(process.state(), state);
}

void TestServiceProcess::commandsReachTheService()
{
    QWebSocketServer server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QStringList frames;
    // Captured by reference. server and frames are declared before the controller and the process,
    // so they are destroyed after them.
    connect(&server, &QWebSocketServer::newConnection, this, [&] {
        QWebSocket *client = server.nextPendingConnection();
        client->setParent(&server);
        connect(client, &QWebSocket::textMessageReceived, this, [&](const QString &frame) { frames << frame; });
    });

    ServiceController controller(true, nullptr, server.serverPort(), 100);
    VpnProcess nicbinder(QStringLiteral("nicbinder"));
    nicbinder.start(QStringList {
        QStringLiteral("/opt/brisvane/nicbinder"), QStringLiteral("--ipv6"), QStringLiteral("enable"), QString() });
    // The argument to stop does not appear in the frame.
    nicbinder.stop(QStringLiteral("ignored"));
    nicbinder.kill();

    // Each start argument is quoted, and an empty argument becomes a pair of quotes. stop and kill
    // send fixed forms that hold the process name.
    QTRY_COMPARE(frames,
        QStringList({ QStringLiteral("init: connection"),
            QStringLiteral("start: \"/opt/brisvane/nicbinder\" \"--ipv6\" \"enable\" \"\""),
            QStringLiteral("stop: <nicbinder>"), QStringLiteral("start: <kill nicbinder>") }));
}

void TestServiceProcess::killLeavesStateUntilServiceReports()
{
    ServiceController controller(false);
    VpnProcess openvpn(QStringLiteral("openvpn"));
    QSignalSpy finished(&openvpn, &ServiceProcess::finished);
    openvpn.start(QStringLiteral("start: \"/opt/openvpn\""));
    emit controller.processOutput(QStringLiteral("started:12,0,openvpn"));
    QCOMPARE(openvpn.state(), 2);

    // Neither kill nor stop changes the state. It stays at 2 until the service reports the end.
    openvpn.kill();
    openvpn.stop(QString());
    QCOMPARE(openvpn.state(), 2);

    // Only the finished line ends the process and passes its exit code on.
    emit controller.processOutput(QStringLiteral("finished:12,137,openvpn"));
    QCOMPARE(openvpn.state(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 137);
}

QTEST_GUILESS_MAIN(TestServiceProcess)
#include "tst_serviceprocess.moc"
