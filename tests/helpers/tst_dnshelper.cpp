/*
 * Tests the DNS helper, both its argument parsing in `DnsCommand::parse` and `ResolverConfig`.
 * `ResolverConfig` rewrites a resolver configuration file to name VPN servers and later brings
 * back the user's file from a saved copy. For each test, `init` creates a new temporary folder
 * holding resolv.conf with the user's content and a saved-copy path whose folder does not exist
 * yet. `pointAt` saves the current file and writes nameserver lines, and then `restore` or `reset`
 * write the copy back byte for byte and delete it. The last test runs the built dns program as a
 * separate process with the shared data base moved into the temporary folder.
 */
#include "DnsCommand.h"
#include "ResolverConfig.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestDnsHelper : public QObject {
    Q_OBJECT

private slots:
    void init();
    void commandLine_data();
    void commandLine();
    void vpnThenBackRestoresByteForByte_data();
    void vpnThenBackRestoresByteForByte();
    void secondVpnKeepsTheUsersCopy();
    void newerUserConfigurationReplacesAnOldCopy();
    void withoutSavedCopy_data();
    void withoutSavedCopy();
    void unwritableConfigurationKeepsTheCopy();
    void refusedBeforeAnyFileIsTouched();

private:
    QByteArray readConfig() const;
    void writeConfig(const QByteArray &text) const;

    // Replaced in every `init`, so the previous folder and its files are deleted before each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    QString m_saved;
};

namespace {
// Mixed CRLF and LF line ends, a search line, options and no final newline make a byte-for-byte
// comparison meaningful.
const QByteArray userConfig = QByteArrayLiteral("# the user's\r\nsearch lan\nnameserver 192.168.1.1\n"
                                                "nameserver 2001:db8::53\noptions edns0");
} // namespace

QByteArray TestDnsHelper::readConfig() const
{
    QFile file(m_config);
    // A placeholder is returned instead of empty data, so a missing file can never match an
    // expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void TestDnsHelper::writeConfig(const QByteArray &text) const
{
    QFile file(m_config);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

void TestDnsHelper::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_config = m_dir->filePath(QStringLiteral("resolv.conf"));
    // The copy lives under "shared/Brisvane VPN", the folder name that is appended to the shared
    // data base.
    m_saved = m_dir->filePath(QStringLiteral("shared/Brisvane VPN/dns.dat"));
    writeConfig(userConfig);
}

void TestDnsHelper::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("servers");

    const int invalid = int(DnsCommand::Kind::Invalid);
    const int vpn = int(DnsCommand::Kind::Vpn);
    const int user = int(DnsCommand::Kind::User);
    // Each element is a connection, then '@', then comma-separated servers. Servers repeated
    // across elements are dropped, and first-seen order is kept.
    QTest::newRow("vpn for two connections, repeats dropped")
        << QStringList { "vpn", "lan0@172.16.0.1,fd00:dead:beef:cafe::1", "wlan0@172.16.0.1,fd00:dead:beef:cafe::1" }
        << vpn << QStringList { "172.16.0.1", "fd00:dead:beef:cafe::1" };
    QTest::newRow("vpn with an empty IPv6 part")
        << QStringList { "vpn", "lan0@172.16.0.1," } << vpn << QStringList { "172.16.0.1" };
    QTest::newRow("vpn, Windows connection id")
        << QStringList { "vpn", "{8C1A2B3D-0000-4E5F}@172.16.0.1," } << vpn << QStringList { "172.16.0.1" };
    // vpn needs at least one server. user accepts none and keeps the empty elements out. reset
    // takes no further arguments.
    QTest::newRow("vpn without servers") << QStringList { "vpn", "lan0@," } << invalid << QStringList {};
    QTest::newRow("vpn without elements") << QStringList { "vpn" } << invalid << QStringList {};
    QTest::newRow("user with no stored servers") << QStringList { "user", "lan0@" } << user << QStringList {};
    QTest::newRow("user keeps the stored order, empty element skipped") << QStringList { "user",
        "lan0@10.0.0.2,,10.0.0.1,2001:db8::1" } << user << QStringList { "10.0.0.2", "10.0.0.1", "2001:db8::1" };
    QTest::newRow("user without elements") << QStringList { "user" } << user << QStringList {};
    QTest::newRow("reset") << QStringList { "reset" } << int(DnsCommand::Kind::Reset) << QStringList {};
    QTest::newRow("reset with more") << QStringList { "reset", "lan0@" } << invalid << QStringList {};
    // A line break or blank inside an address, including in the scope after '%', makes the command
    // invalid. Such an address would otherwise add extra lines to the configuration file.
    QTest::newRow("line break in an address")
        << QStringList { "vpn", "lan0@172.16.0.1\noptions rotate" } << invalid << QStringList {};
    QTest::newRow("scoped link-local server")
        << QStringList { "user", "lan0@fe80::1%eth0" } << user << QStringList { "fe80::1%eth0" };
    QTest::newRow("line break in the scope")
        << QStringList { "user", "lan0@fe80::1%eth0\nnameserver 10.6.6.6" } << invalid << QStringList {};
    QTest::newRow("blank in the scope") << QStringList { "user", "lan0@fe80::1%eth 0" } << invalid << QStringList {};
    // Only IP addresses are accepted. Host names, elements without '@' and elements with an empty
    // connection are refused.
    QTest::newRow("host name") << QStringList { "vpn", "lan0@dns.example.org" } << invalid << QStringList {};
    QTest::newRow("element without @") << QStringList { "vpn", "172.16.0.1" } << invalid << QStringList {};
    QTest::newRow("element without connection") << QStringList { "vpn", "@172.16.0.1" } << invalid << QStringList {};
    QTest::newRow("unknown word") << QStringList { "restore" } << invalid << QStringList {};
    QTest::newRow("nothing") << QStringList {} << invalid << QStringList {};
}

void TestDnsHelper::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(QStringList, servers);

    const DnsCommand command = DnsCommand::parse(arguments);
    QCOMPARE(int(command.kind), kind);
    // error is empty exactly when the kind is not Invalid.
    QCOMPARE(command.error.isEmpty(), kind != int(DnsCommand::Kind::Invalid));
    QCOMPARE(command.servers, servers);
}

void TestDnsHelper::vpnThenBackRestoresByteForByte_data()
{
    QTest::addColumn<QString>("back");
    QTest::newRow("user") << "user";
    QTest::newRow("reset") << "reset";
}

void TestDnsHelper::vpnThenBackRestoresByteForByte()
{
    QFETCH(QString, back);

    ResolverConfig config(m_config, m_saved);
    // The written file ends with the server lines, keeps no search line and no old nameservers,
    // and the user's file is saved to the copy.
    QVERIFY(config.pointAt({ QStringLiteral("172.16.0.1"), QStringLiteral("fd00:dead:beef:cafe::1") }));
    const QByteArray vpn = readConfig();
    QVERIFY(vpn.endsWith("\nnameserver 172.16.0.1\nnameserver fd00:dead:beef:cafe::1\n"));
    QCOMPARE(vpn.count("nameserver"), 2);
    QVERIFY(!vpn.contains("search"));
    QVERIFY(QFile::exists(m_saved));

    QVERIFY(back == QLatin1String("user") ? config.restore({ QStringLiteral("10.9.9.9") }) : config.reset());
    QCOMPARE(readConfig(), userConfig);
    QVERIFY(!QFile::exists(m_saved));
}

void TestDnsHelper::secondVpnKeepsTheUsersCopy()
{
    ResolverConfig config(m_config, m_saved);
    QVERIFY(config.pointAt({ QStringLiteral("172.16.0.1") }));
    // A second `pointAt` must not overwrite the copy with the helper's own file, so `restore`
    // still gives back the user's original.
    QVERIFY(config.pointAt({ QStringLiteral("10.8.0.1") }));
    QVERIFY(readConfig().contains("nameserver 10.8.0.1\n"));
    QVERIFY(config.restore({}));
    QCOMPARE(readConfig(), userConfig);
}

void TestDnsHelper::newerUserConfigurationReplacesAnOldCopy()
{
    ResolverConfig config(m_config, m_saved);
    QVERIFY(config.pointAt({ QStringLiteral("172.16.0.1") }));
    // The system wrote its own configuration meanwhile, for example after a crash of the client.
    const QByteArray newer = QByteArrayLiteral("nameserver 10.1.1.1\n");
    writeConfig(newer);
    // The current file differs from what the helper wrote, so this call saves it over the old
    // copy, and `reset` then returns the newer file.
    QVERIFY(config.pointAt({ QStringLiteral("172.16.0.1") }));
    QVERIFY(config.reset());
    QCOMPARE(readConfig(), newer);
}

void TestDnsHelper::withoutSavedCopy_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("after");

    // `serverLines` builds the same text that the helper writes, so a file equal to it is treated
    // as the helper's own.
    const QByteArray ours = ResolverConfig::serverLines({ QStringLiteral("172.16.0.1") });
    QTest::newRow("user: a foreign configuration is left alone") << userConfig << "user" << userConfig;
    QTest::newRow("user: ours gets the user's servers")
        << ours << "user" << ResolverConfig::serverLines({ QStringLiteral("10.0.0.1") });
    QTest::newRow("reset: nothing to go back to") << ours << "reset" << ours;
}

void TestDnsHelper::withoutSavedCopy()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, action);
    QFETCH(QByteArray, after);

    writeConfig(before);
    ResolverConfig config(m_config, m_saved);
    QVERIFY(action == QLatin1String("user") ? config.restore({ QStringLiteral("10.0.0.1") }) : config.reset());
    QCOMPARE(readConfig(), after);
    // No copy is created in any of these cases.
    QVERIFY(!QFile::exists(m_saved));
}

void TestDnsHelper::unwritableConfigurationKeepsTheCopy()
{
    ResolverConfig config(m_config, m_saved);
    QVERIFY(config.pointAt({ QStringLiteral("172.16.0.1") }));
    // This second object has a configuration path in a missing folder but shares the saved copy.
    // Its failed write must keep the copy, so the first object can still restore it.
    ResolverConfig broken(m_dir->filePath(QStringLiteral("missing/resolv.conf")), m_saved);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^dns: Cannot write ")));
    QVERIFY(!broken.restore({}));
    QVERIFY(QFile::exists(m_saved));
    QVERIFY(config.restore({}));
    QCOMPARE(readConfig(), userConfig);
}

void TestDnsHelper::refusedBeforeAnyFileIsTouched()
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRISVANE_SHARED_DATA_BASE"), m_dir->filePath(QStringLiteral("shared")));
    helper.setProcessEnvironment(environment);
    // The semicolon makes the address invalid. The helper exits with code 1 and gives the reason
    // on standard error. The shared folder is never created, which shows that arguments are
    // checked before any file is touched.
    helper.start(QStringLiteral(PROGRAM_DIR "/dns"), { QStringLiteral("vpn"), QStringLiteral("lan0@10.0.0.1;x") });
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 1);
    QVERIFY(helper.readAllStandardError().contains("dns: Refused: '10.0.0.1;x' is not an IP address"));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("shared"))));
}

QTEST_GUILESS_MAIN(TestDnsHelper)
#include "tst_dnshelper.moc"
