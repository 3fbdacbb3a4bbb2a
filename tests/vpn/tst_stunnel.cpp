#include "vpn/Stunnel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestStunnel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesConfigurationForHost();
    void readinessDeletesConfiguration();
    void restartStopsThePreviousProcess();
    void unwritableConfigurationFailsStart();

private:
    static QString readConfig();

    QTemporaryDir m_shared;
};

void TestStunnel::initTestCase()
{
    // Redirects the shared data folder to the temporary one, so each config path below resolves
    // inside it. The subfolder must exist before a start can write into it.
    qputenv("BRISVANE_SHARED_DATA_BASE", m_shared.path().toLocal8Bit());
    QVERIFY(QDir().mkpath(m_shared.filePath(QStringLiteral("Brisvane VPN"))));
    QVERIFY2(QFile::exists(Stunnel::stunnelProgramPath()), qPrintable(Stunnel::stunnelProgramPath()));
}

QString TestStunnel::readConfig()
{
    QFile file(Stunnel::stunnelConfigPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestStunnel::writesConfigurationForHost()
{
    qputenv("FAKE_STUNNEL", "silent");
    Stunnel stunnel;
    QSignalSpy started(&stunnel, &Stunnel::started);
    QVERIFY(stunnel.start(QStringLiteral("vpn-host")));

    // Lines are split on CR LF. Index 5 must be empty, which separates the global options from the
    // service section that begins at index 6.
    const QStringList lines = readConfig().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(3), QStringLiteral("client = yes"));
    QCOMPARE(lines.value(4), QStringLiteral("foreground = yes"));
    QCOMPARE(lines.value(5), QString());
    QCOMPARE(lines.value(7), QStringLiteral("accept = 127.0.0.1:1194"));
    QCOMPARE(lines.value(8), QStringLiteral("connect = vpn-host:443"));
    QVERIFY(started.isEmpty());
}

void TestStunnel::readinessDeletesConfiguration()
{
    qputenv("FAKE_STUNNEL", "ready");
    Stunnel stunnel;
    QSignalSpy started(&stunnel, &Stunnel::started);
    QVERIFY(stunnel.start(QStringLiteral("10.0.0.1")));
    QVERIFY(started.wait());
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toBool(), true);
    // Once the process reports readiness, the config file is deleted.
    QVERIFY(!QFile::exists(Stunnel::stunnelConfigPath()));
}

void TestStunnel::restartStopsThePreviousProcess()
{
    qputenv("FAKE_STUNNEL", "silent");
    Stunnel stunnel;
    QVERIFY(stunnel.start(QStringLiteral("first-host")));
    QTest::ignoreMessage(QtInfoMsg, "Stunnel: Stop process");
    QVERIFY(stunnel.start(QStringLiteral("second-host")));
    // The second start rewrites the config for the new host after stopping the first process.
    QVERIFY(readConfig().contains(QStringLiteral("connect = second-host:443")));
}

void TestStunnel::unwritableConfigurationFailsStart()
{
    const QByteArray saved = qgetenv("BRISVANE_SHARED_DATA_BASE");
    // Points the base at a folder that does not exist, so the config file cannot be opened. The
    // old value is put back afterwards so that later tests see the shared folder again.
    qputenv("BRISVANE_SHARED_DATA_BASE", m_shared.filePath(QStringLiteral("missing")).toLocal8Bit());
    Stunnel stunnel;
    QTest::ignoreMessage(QtWarningMsg, "Stunnel: Can't open stunnel file for writing!");
    QVERIFY(!stunnel.start(QStringLiteral("vpn-host")));
    qputenv("BRISVANE_SHARED_DATA_BASE", saved);
}

QTEST_GUILESS_MAIN(TestStunnel)
#include "tst_stunnel.moc"
