/*
 * Exercises the kill switch and the DNS helper end to end: each test drives a client-side object,
 * waits up to helperTimeoutMs for its signal, then checks the real system state (the nft table,
 * TCP reachability, /etc/resolv.conf). initTestCase skips the whole case when the lab environment
 * variables are missing; otherwise it waits for the ServiceController to report connected, which
 * both tests rely on. The kill-switch test turns the switch on and then off, and the echo host
 * must be blocked only while it is on. The DNS test switches to the VPN resolvers and back, and
 * resolv.conf must come back byte for byte.
 */
#include "protection/DnsManager.h"
#include "protection/KillSwitch.h"
#include "service/ServiceController.h"
#include "service/ServiceProcess.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

#include <memory>

// Runs inside the test network's client namespace beside keelhaven (tests/lab/client_session.sh):
// the client's own KillSwitch and DnsManager drive the real helpers through the service.
namespace {
// Upper bound for each helper run to report back; the service connection in initTestCase uses it
// too.
const int helperTimeoutMs = 15000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A failed open returns a fixed marker rather than empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString killSwitchTable()
{
    QProcess nft;
    nft.start(QStringLiteral("nft"),
        { QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("inet"),
            QStringLiteral("brisvane_killswitch") });
    // A nonzero exit, as when the table does not exist, yields an empty string, which the
    // kill-switch test reads as the table having been removed.
    nft.waitForFinished();
    return nft.exitCode() == 0 ? QString::fromUtf8(nft.readAllStandardOutput()) : QString();
}
} // namespace

class TestProtectionLab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killSwitchThroughTheService();
    void dnsThroughTheService();

private:
    bool connects(const QString &address, quint16 port);

    QString m_vpnIp;
    // The echo server on the internet side.
    QUrl m_echo;
    // Created once in initTestCase and held for the whole case, so the service connection stays
    // open while both tests run.
    std::unique_ptr<ServiceController> m_controller;
};

void TestProtectionLab::initTestCase()
{
    m_vpnIp = qEnvironmentVariable("LAB_VPN_IP");
    m_echo = QUrl(qEnvironmentVariable("LAB_ECHO_URL"));
    // Both the VPN address and an echo host are required; without either the case is skipped
    // rather than failed.
    if (m_vpnIp.isEmpty() || m_echo.host().isEmpty())
        QSKIP("needs the test network; run through client_session.sh");
    // The case fails, not skips, if connected does not arrive within helperTimeoutMs.
    m_controller = std::make_unique<ServiceController>(true);
    QSignalSpy connected(m_controller.get(), &ServiceController::connected);
    QVERIFY(connected.wait(helperTimeoutMs));
}

bool TestProtectionLab::connects(const QString &address, quint16 port)
{
    QTcpSocket socket;
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    socket.connectToHost(address, port);
    // True only if connected fires within three seconds; a refused or blocked connection waits out
    // the timeout and returns false. The socket is destroyed on return, which closes any
    // connection.
    return connected.wait(3000);
}

void TestProtectionLab::killSwitchThroughTheService()
{
    KillSwitch killSwitch;
    QSignalSpy finished(&killSwitch, &KillSwitch::killSwitchFinished);
    // The resulting table must hold an accept rule for m_vpnIp, checked in the nft listing below.
    killSwitch.activate(QStringLiteral("10.201.9.2"), m_vpnIp, false);
    QVERIFY(finished.wait(helperTimeoutMs));
    // takeFirst removes the entry, so the later wait on the same spy sees only the result of
    // disable.
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(killSwitchTable().contains(QStringLiteral("ip daddr %1 accept").arg(m_vpnIp)));
    QVERIFY(connects(m_vpnIp, 443));
    // The echo port falls back to 80 when the URL has none; the host must be unreachable while the
    // switch is on.
    QVERIFY(!connects(m_echo.host(), quint16(m_echo.port(80))));

    killSwitch.disable();
    QVERIFY(finished.wait(helperTimeoutMs));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    // An empty listing means nft found no table, so disable removed it completely.
    QVERIFY(killSwitchTable().isEmpty());
    QVERIFY(connects(m_echo.host(), quint16(m_echo.port(80))));
}

void TestProtectionLab::dnsThroughTheService()
{
    const QString resolvConf = QStringLiteral("/etc/resolv.conf");
    const QByteArray original = readFile(resolvConf);
    DnsManager manager;
    // Before any change the manager must not report the VPN resolvers as set.
    QVERIFY(!manager.isVpnDnsSet());
    const QStringList user = manager.userDnsArguments();
    const QStringList servers = Platform::parseResolvConfServers(original);
    QVERIFY(!servers.isEmpty());
    QCOMPARE(user, QStringList { QStringLiteral("lan0@") + servers.join(QLatin1Char(',')) });

    ServiceProcess dns(QStringLiteral("dns"));
    QSignalSpy finished(&dns, &ServiceProcess::finished);
    // The helper takes its mode word first, here vpn, followed by the manager's arguments for the
    // default VPN resolvers.
    dns.start(QStringList { DnsManager::dnsHelperPath(), QStringLiteral("vpn") }
        + manager.vpnDnsArguments(DnsManager::vpnIpv4Dns, DnsManager::vpnIpv6Dns));
    QVERIFY(finished.wait(helperTimeoutMs));
    QCOMPARE(finished.takeFirst().at(0).toInt(), 0);
    QVERIFY(manager.isVpnDnsSet());
    // While the VPN resolvers are active, a saved copy of the previous DNS settings must exist.
    QVERIFY(QFile::exists(DnsManager::savedDnsFilePath()));

    dns.start(QStringList { DnsManager::dnsHelperPath(), QStringLiteral("user") } + user);
    QVERIFY(finished.wait(helperTimeoutMs));
    QCOMPARE(finished.takeFirst().at(0).toInt(), 0);
    // Restoring with the user arguments must reproduce the original file exactly, clear the VPN
    // state and delete the saved copy.
    QCOMPARE(readFile(resolvConf), original);
    QVERIFY(!manager.isVpnDnsSet());
    QVERIFY(!QFile::exists(DnsManager::savedDnsFilePath()));
}

QTEST_GUILESS_MAIN(TestProtectionLab)
#include "tst_protectionlab.moc"
