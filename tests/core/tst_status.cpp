/*
 * Tests `Status`, which keeps the killswitch and DNS protection flags in a QSettings store named
 * "VPN"/"Status" under the group Protection. Test mode of `QStandardPaths` is switched on once,
 * before any store is opened. Before each test the store is cleared, so every test starts with
 * both flags off.
 */
#include "core/Status.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

class TestStatus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void flagsSurviveANewInstance();
    void clearEmptiesTheStoreOnly();
    void unreadableStoreReadsAsOff();
};

void TestStatus::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestStatus::init()
{
    Status().clear();
}

void TestStatus::flagsSurviveANewInstance()
{
    {
        Status status;
        QVERIFY(!status.killswitchActivated());
        QVERIFY(!status.dnsActivated());
        status.setKillswitchActivated(true);
        // Setting the same value twice must leave a single true value.
        status.setKillswitchActivated(true);
    }
    // A new instance reads only the store, so this proves the flag was written out and not just
    // kept in memory.
    Status reread;
    QVERIFY(reread.killswitchActivated());
    QVERIFY(!reread.dnsActivated());
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VPN"), QStringLiteral("Status"));
    QCOMPARE(store.value(QStringLiteral("Protection/killswitchActivated")).toBool(), true);
    QCOMPARE(store.value(QStringLiteral("Protection/dnsActivated")).toBool(), false);
}

void TestStatus::clearEmptiesTheStoreOnly()
{
    Status status;
    status.setDnsActivated(true);
    // `clear` empties the store but leaves this instance's value in memory. The instance still
    // reads true while a fresh instance reads false.
    status.clear();
    QVERIFY(status.dnsActivated());
    QVERIFY(!Status().dnsActivated());
}

void TestStatus::unreadableStoreReadsAsOff()
{
    const QString path
        = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VPN"), QStringLiteral("Status"))
              .fileName();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A malformed file at the store's own path is expected to give a warning and to read as both
    // flags off.
    file.write("[Protection\nkillswitchActivated=true\x01\x02garbage");
    file.close();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Status: Cannot read protection status")));
    Status status;
    QVERIFY(!status.killswitchActivated());
    QVERIFY(!status.dnsActivated());
}

QTEST_GUILESS_MAIN(TestStatus)
#include "tst_status.moc"
