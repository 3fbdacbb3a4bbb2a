/*
 * Runs the nicbinder tool inside a private network namespace that holds a veth pair, and checks
 * how it sets `disable_ipv6` on the adapters. `initTestCase` creates the namespace and the pair,
 * `cleanupTestCase` deletes the namespace, and each row first seeds both adapters with a known
 * value, then runs the tool through `ip netns exec`. The test then checks the exit code, whether
 * help text was printed, the final value on each adapter, that loopback was left unchanged, and
 * the tool's log file inside a temporary data folder.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
// Both ends of the veth pair created in initTestCase. Every row seeds and checks these two.
const QStringList adapters = { QStringLiteral("bvnic0"), QStringLiteral("bvnic1") };
} // namespace

// Runs nicbinder inside a network namespace of its own with two adapters.
class TestNicBinder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void switchesEveryAdapter_data();
    void switchesEveryAdapter();

private:
    // True only when `ip` exits with 0. QProcess::execute returns a negative value when the
    // process cannot start or crashes.
    bool ip(const QStringList &arguments);
    QString inNamespace(const QStringList &command, int *exitCode = nullptr);
    QString disableIpv6(const QString &adapter);

    QString m_namespace;
    QTemporaryDir m_dataBase;
};

bool TestNicBinder::ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

// Points BRISVANE_SHARED_DATA_BASE at the temporary folder, so the tool's log lands where the test
// can read it. The returned text is all of stdout followed by all of stderr, not interleaved. The
// exit code is written only when a pointer is given.
QString TestNicBinder::inNamespace(const QStringList &command, int *exitCode)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRISVANE_SHARED_DATA_BASE"), m_dataBase.path());
    process.setProcessEnvironment(environment);
    process.start(
        QStringLiteral("ip"), QStringList { QStringLiteral("netns"), QStringLiteral("exec"), m_namespace } + command);
    // Waits at most 30 seconds for the command.
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Reads the flag from inside the namespace. Trimming drops the trailing newline, so "1\n" compares
// as "1".
QString TestNicBinder::disableIpv6(const QString &adapter)
{
    return inNamespace(
        { QStringLiteral("cat"), QStringLiteral("/proc/sys/net/ipv6/conf/%1/disable_ipv6").arg(adapter) })
        .trimmed();
}

void TestNicBinder::initTestCase()
{
    // Creating network namespaces needs root, so other users skip the whole class.
    if (getuid() != 0)
        QSKIP("Network namespaces need root");
    QVERIFY(m_dataBase.isValid());
    // The process id keeps concurrent runs from clashing on the namespace name.
    m_namespace = QStringLiteral("bv-nicbinder-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(ip({ QStringLiteral("netns"), QStringLiteral("add"), m_namespace }));
    // One command creates both veth ends inside the namespace, so nothing is added to the host.
    QVERIFY(ip({ QStringLiteral("-n"), m_namespace, QStringLiteral("link"), QStringLiteral("add"), adapters.at(0),
        QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
        adapters.at(1) }));
}

void TestNicBinder::cleanupTestCase()
{
    // The name stays empty when the test was skipped before a namespace existed, and then nothing
    // is deleted.
    if (!m_namespace.isEmpty())
        ip({ QStringLiteral("netns"), QStringLiteral("delete"), m_namespace });
}

void TestNicBinder::switchesEveryAdapter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("help");

    // Without arguments the tool must act as if given "--ipv6 disable": 0 becomes 1.
    QTest::newRow("no arguments disable") << QStringList() << "0"
                                          << "1" << false;
    QTest::newRow("disable") << QStringList { "--ipv6", "disable" } << "0"
                             << "1" << false;
    QTest::newRow("enable") << QStringList { "--ipv6", "enable" } << "1"
                            << "0" << false;
    // Invalid values must print help and change nothing. The start values differ so that each
    // direction is caught: an enable would turn this 1 into 0, and in the next row a disable would
    // turn 0 into 1.
    QTest::newRow("bad value changes nothing") << QStringList { "--ipv6", "maybe" } << "1"
                                               << "1" << true;
    QTest::newRow("empty value changes nothing") << QStringList { "--ipv6", "" } << "0"
                                                 << "0" << true;
}

void TestNicBinder::switchesEveryAdapter()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, help);

    for (const QString &adapter : adapters) {
        // The redirection needs a shell, so the echo runs through `sh -c`. The read-back confirms
        // the seed took before the tool runs.
        inNamespace({ QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("echo %1 > /proc/sys/net/ipv6/conf/%2/disable_ipv6").arg(before, adapter) });
        QCOMPARE(disableIpv6(adapter), before);
    }
    // Loopback is recorded so the test can check that the tool leaves it as it was.
    const QString loopbackBefore = disableIpv6(QStringLiteral("lo"));

    int exitCode = -1;
    const QString output = inNamespace(QStringList { QStringLiteral(PROGRAM_DIR "/nicbinder") } + arguments, &exitCode);
    // The tool must exit with 0 even when it only prints help.
    QCOMPARE(exitCode, 0);
    QCOMPARE(output.contains(QLatin1String("Utility to set options on network adapters")), help);
    for (const QString &adapter : adapters)
        QCOMPARE(disableIpv6(adapter), after);
    QCOMPARE(disableIpv6(QStringLiteral("lo")), loopbackBefore);

    // A log line is expected only for rows that change state. After "0", meaning IPv6 is on, the
    // logged target state is "true".
    if (!help) {
        QFile log(m_dataBase.filePath(QStringLiteral("Brisvane VPN/nicbinder.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("NicBinder: Changing state for adapter '%1' to '%2', status 'true'")
                                  .arg(adapters.at(0), after == QLatin1String("0") ? "true" : "false")));
    }
}

QTEST_GUILESS_MAIN(TestNicBinder)
#include "tst_nicbinder.moc"
