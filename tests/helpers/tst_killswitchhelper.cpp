/*
 * Tests the kill-switch helper's argument parsing, the firewall ruleset text it builds, and the
 * refusal path of the built helper program. KillSwitchCommand::parse turns the argument list into
 * a kind, a server address, a local flag and an error text. KillSwitchRuleset turns those values
 * into nftables text for enabling or disabling. The last test runs the helper binary itself with
 * arguments that parse must reject.
 */
#include "KillSwitchCommand.h"
#include "KillSwitchRuleset.h"

#include <QProcess>
#include <QtTest>

class TestKillSwitchHelper : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void enableRuleset_data();
    void enableRuleset();
    void disableRemovesOnlyItsTable();
    void refusedBeforeTheFirewallIsTouched_data();
    void refusedBeforeTheFirewallIsTouched();
};

void TestKillSwitchHelper::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("allowLocal");

    // Kinds are compared as ints so they can be stored in an int data column.
    const int invalid = int(KillSwitchCommand::Kind::Invalid);
    const int enable = int(KillSwitchCommand::Kind::Enable);
    const int disable = int(KillSwitchCommand::Kind::Disable);
    // Accepted enable form: "enable", "all", a literal IP address and an optional fifth element
    // that is "local" or empty; only "local" sets allowLocal.
    QTest::newRow("enable with local") << QStringList { "enable", "all", "10.201.2.2", "local" } << enable
                                       << "10.201.2.2" << true;
    QTest::newRow("enable, empty fifth element")
        << QStringList { "enable", "all", "10.201.2.2", "" } << enable << "10.201.2.2" << false;
    QTest::newRow("enable without fifth element")
        << QStringList { "enable", "all", "10.201.2.2" } << enable << "10.201.2.2" << false;
    QTest::newRow("IPv6 server") << QStringList { "enable", "all", "2001:db8::1", "" } << enable << "2001:db8::1"
                                 << false;
    QTest::newRow("disable") << QStringList { "disable", "all" } << disable << "" << false;
    // The server must parse as one plain address: a host name, appended text, a trailing line
    // break, a network prefix or a scoped address makes the command invalid and leaves server
    // empty.
    QTest::newRow("host name") << QStringList { "enable", "all", "vpn.example.org", "" } << invalid << "" << false;
    QTest::newRow("rule text in the address")
        << QStringList { "enable", "all", "10.0.0.1 accept; flush ruleset", "" } << invalid << "" << false;
    QTest::newRow("address with a line break")
        << QStringList { "enable", "all", "10.0.0.1\n", "" } << invalid << "" << false;
    QTest::newRow("network, not an address")
        << QStringList { "enable", "all", "10.0.0.0/8", "" } << invalid << "" << false;
    QTest::newRow("scoped address") << QStringList { "enable", "all", "fe80::1%eth0", "" } << invalid << "" << false;
    QTest::newRow("empty address") << QStringList { "enable", "all", "", "local" } << invalid << "" << false;
    // Anything else in the fifth place, or a sixth element, is refused.
    QTest::newRow("unknown fifth element")
        << QStringList { "enable", "all", "10.0.0.1", "lan" } << invalid << "" << false;
    QTest::newRow("sixth element") << QStringList { "enable", "all", "10.0.0.1", "local", "x" } << invalid << ""
                                   << false;
    QTest::newRow("other selector") << QStringList { "enable", "some", "10.0.0.1", "" } << invalid << "" << false;
    // disable takes exactly "disable" and "all", nothing more.
    QTest::newRow("disable with more") << QStringList { "disable", "all", "10.0.0.1" } << invalid << "" << false;
    QTest::newRow("nothing") << QStringList {} << invalid << "" << false;
}

void TestKillSwitchHelper::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(QString, server);
    QFETCH(bool, allowLocal);

    const KillSwitchCommand command = KillSwitchCommand::parse(arguments);
    QCOMPARE(int(command.kind), kind);
    // error is empty exactly for the valid kinds.
    QCOMPARE(command.error.isEmpty(), kind != int(KillSwitchCommand::Kind::Invalid));
    // A null server is compared as an empty string, so invalid and disable rows can expect "".
    QCOMPARE(command.server.isNull() ? QString() : command.server.toString(), server);
    QCOMPARE(command.allowLocal, allowLocal);
}

void TestKillSwitchHelper::enableRuleset_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("allowLocal");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("IPv4 server, local blocked")
        << "10.201.2.2" << false << QStringList { "ip daddr 10.201.2.2 accept", "ip saddr 10.201.2.2 accept" }
        << QStringList { "192.168.0.0/16", "fe80::/10" };
    QTest::newRow("IPv4 server, local allowed")
        << "10.201.2.2" << true
        << QStringList { "ip daddr { 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16",
               "ip6 saddr { fe80::/10, fc00::/7" }
        << QStringList {};
    // An IPv6 server gets ip6 rules only; no "ip daddr" rule is written for it.
    QTest::newRow("IPv6 server") << "2001:db8::1" << false
                                 << QStringList { "ip6 daddr 2001:db8::1 accept", "ip6 saddr 2001:db8::1 accept" }
                                 << QStringList { "ip daddr 2001" };
}

void TestKillSwitchHelper::enableRuleset()
{
    QFETCH(QString, server);
    QFETCH(bool, allowLocal);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const QString ruleset = KillSwitchRuleset::enable(QHostAddress(server), allowLocal);
    // An earlier table of ours is replaced in the same transaction, and everything else is dropped.
    QVERIFY(ruleset.startsWith(QStringLiteral(
        "table inet brisvane_killswitch\ndelete table inet brisvane_killswitch\ntable inet brisvane_killswitch {\n")));
    // The ruleset must contain "policy drop;" exactly three times.
    QCOMPARE(ruleset.count(QStringLiteral("policy drop;")), 3);
    // Loopback and tunnel interface rules are expected for every server and local setting.
    for (const char *rule :
        { "oifname \"lo\" accept", "iifname \"lo\" accept", "oifname \"tun*\" accept", "iifname \"wg*\" accept" })
        QVERIFY2(ruleset.contains(rule), qPrintable(rule));
    for (const QString &text : present)
        QVERIFY2(ruleset.contains(text), qPrintable(text));
    for (const QString &text : absent)
        QVERIFY2(!ruleset.contains(text), qPrintable(text));
}

void TestKillSwitchHelper::disableRemovesOnlyItsTable()
{
    // The same declare-then-delete pair that starts the enable ruleset, with nothing recreated
    // afterwards.
    QCOMPARE(KillSwitchRuleset::disable(),
        QStringLiteral("table inet brisvane_killswitch\ndelete table inet brisvane_killswitch\n"));
}

void TestKillSwitchHelper::refusedBeforeTheFirewallIsTouched_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("command in the address") << QStringList { "enable", "all", "1.2.3.4; nft flush ruleset", "" };
    QTest::newRow("unknown action") << QStringList { "flush", "all" };
}

// Runs the built helper; it must exit normally with status 1 and write a "killswitch: Refused: "
// message to standard error.
void TestKillSwitchHelper::refusedBeforeTheFirewallIsTouched()
{
    QFETCH(QStringList, arguments);

    QProcess helper;
    helper.start(QStringLiteral(PROGRAM_DIR "/killswitch"), arguments);
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 1);
    QVERIFY(helper.readAllStandardError().contains("killswitch: Refused: "));
}

QTEST_GUILESS_MAIN(TestKillSwitchHelper)
#include "tst_killswitchhelper.moc"
