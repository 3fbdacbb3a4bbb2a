/*
 * Checks that the kill switch turns its requests into start commands for its helper program, keeps
 * its active flag as the client last set it, and reports the helper's end through
 * killSwitchFinished. Every test runs against the loopback fake service, which records each
 * command frame. init links a fresh controller to that service and clears the handshake frame. As
 * a result each test compares only the frames its own calls produced.
 */
#include "FakeService.h"

#include "protection/KillSwitch.h"
#include "service/ServiceController.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestKillSwitch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandFrames_data();
    void commandFrames();
    void activeIsWhatWasAsked();
    void finishedCarriesTheHelpersOutcome_data();
    void finishedCarriesTheHelpersOutcome();

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<ServiceController> m_controller;
};

namespace {
QString helper()
{
    // The expected frames name the helper at this path beside the running test binary, quoted as
    // their first element.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/killswitch");
}
} // namespace

void TestKillSwitch::init()
{
    m_service = std::make_unique<FakeService>();
    // The last argument is the short retry interval. The wait below passes only once the handshake
    // frame has reached the fake service.
    m_controller = std::make_unique<ServiceController>(true, nullptr, m_service->port(), 100);
    QTRY_COMPARE(m_service->commands, QStringList { QStringLiteral("init: connection") });
    // Cleared so that each test sees only the commands it caused itself.
    m_service->commands.clear();
}

void TestKillSwitch::cleanup()
{
    // The controller goes first, so its socket closes before the service it is linked to is
    // destroyed.
    m_controller.reset();
    m_service.reset();
}

void TestKillSwitch::commandFrames_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("frame");

    // The address in an enable frame is the second one given to activate. The last element is
    // local when local devices are allowed.
    QTest::newRow("enable, local devices allowed")
        << "local" << QStringLiteral("start: \"%1\" \"enable\" \"all\" \"10.201.2.2\" \"local\"").arg(helper());
    // When local devices are blocked, the last element is empty but still quoted, so the frame
    // keeps five elements.
    QTest::newRow("enable, local devices blocked: five elements, the last empty")
        << "blocked" << QStringLiteral("start: \"%1\" \"enable\" \"all\" \"10.201.2.2\" \"\"").arg(helper());
    QTest::newRow("disable while inactive still sends")
        << "disable" << QStringLiteral("start: \"%1\" \"disable\" \"all\"").arg(helper());
}

void TestKillSwitch::commandFrames()
{
    QFETCH(QString, action);
    QFETCH(QString, frame);

    KillSwitch killSwitch;
    // The action column picks the call: disable, or activate with the local-devices flag set only
    // for the local row.
    if (action == QLatin1String("disable"))
        killSwitch.disable();
    else
        killSwitch.activate(
            QStringLiteral("10.201.8.2"), QStringLiteral("10.201.2.2"), action == QLatin1String("local"));
    QTRY_COMPARE(m_service->commands, QStringList { frame });
}

void TestKillSwitch::activeIsWhatWasAsked()
{
    KillSwitch killSwitch;
    QVERIFY(!killSwitch.isActive());
    killSwitch.activate(QStringLiteral("10.201.8.2"), QStringLiteral("10.201.2.2"), false);
    QVERIFY(killSwitch.isActive());

    // The helper's failure does not change what the client asked for.
    m_service->send(QStringLiteral("started:41,0,killswitch"));
    m_service->send(QStringLiteral("finished:41,2,killswitch"));
    // The spy is made after the sends but before the event loop runs again, so neither frame has
    // been read yet and the signal is still caught.
    QSignalSpy finished(&killSwitch, &KillSwitch::killSwitchFinished);
    QVERIFY(finished.wait());
    QVERIFY(killSwitch.isActive());

    killSwitch.disable();
    QVERIFY(!killSwitch.isActive());
}

void TestKillSwitch::finishedCarriesTheHelpersOutcome_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("log");

    QTest::newRow("success") << "finished:7,0,killswitch" << true << "KillSwitch: Process finished with code: 0";
    QTest::newRow("failure") << "finished:7,2,killswitch" << false << "KillSwitch: Process finished with code: 2";
}

void TestKillSwitch::finishedCarriesTheHelpersOutcome()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QString, log);

    KillSwitch killSwitch;
    QSignalSpy finished(&killSwitch, &KillSwitch::killSwitchFinished);
    // Disabling first gives the kill switch a request of its own, so the finish lines that follow
    // can be matched to it.
    killSwitch.disable();
    // Another helper's end is not the kill switch's.
    m_service->send(QStringLiteral("finished:8,0,dns"));
    // The helper's exit code is reported in this info log. The signal's flag is true only for code
    // 0.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(log));
    m_service->send(line);
    QVERIFY(finished.wait());
    // Exactly one emission shows that the finish line for another helper was passed over.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), ok);
}

QTEST_GUILESS_MAIN(TestKillSwitch)
#include "tst_killswitch.moc"
