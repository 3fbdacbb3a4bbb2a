/*
 * Runs NetworkApi with its default settings against a live lab deployment, and skips everything
 * unless LAB_DEPLOYMENT is set. initTestCase loads the expected WireGuard peers from the file
 * named by LAB_WIREGUARD_PEERS. The data functions read "user:password" lines from the
 * deployment's lab/users.txt. Each test builds its own client, waits up to answerTimeoutMs for one
 * finished signal, and compares the result with environment variables and deployment files.
 */
#include "api/NetworkApi.h"
#include "deployment/Deployment.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Runs inside the test network's client namespace (tests/api/api_lab.sh): the client's own API
// settings reach the lab's backend over HTTPS, trusting the deployment's CA.
namespace {
const int answerTimeoutMs = 15000;

// Returns an empty list when the file cannot be opened, and drops empty lines so a trailing
// newline adds no row.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Pipes the private key into "wg pubkey". The write channel is closed so the tool sees end of
// input and exits, and the wait is capped at 10 s. The trimmed output is empty if wg is missing or
// fails, which makes the later comparison fail.
QString publicKeyOf(const QString &privateKey)
{
    QProcess wg;
    wg.start(QStringLiteral("wg"), { QStringLiteral("pubkey") });
    wg.write(privateKey.toLatin1() + '\n');
    wg.closeWriteChannel();
    wg.waitForFinished(10000);
    return QString::fromLatin1(wg.readAllStandardOutput()).trimmed();
}
} // namespace

class TestNetworkApiLab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void serverFeedListsTheVpnServer();
    void geoIpSeesTheClient();
    void accountOfEveryUser_data();
    void accountOfEveryUser();
    void refusedAccounts_data();
    void refusedAccounts();

private:
    Account requestAccount(const QString &url, const QString &authorization);

    QString m_deployment;
    // user -> "<public key> <tunnel address>"
    QMap<QString, QStringList> m_peers;
};

void TestNetworkApiLab::initTestCase()
{
    m_deployment = qEnvironmentVariable("LAB_DEPLOYMENT");
    if (m_deployment.isEmpty())
        QSKIP("needs the test network; run through api_lab.sh");
    // Each line must be "user key address". Lines with any other field count are skipped, so
    // m_peers maps a user to [key, address].
    for (const QString &line : readLines(qEnvironmentVariable("LAB_WIREGUARD_PEERS"))) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() == 3)
            m_peers.insert(fields.at(0), fields.mid(1));
    }
    // An empty peer file fails the whole setup rather than letting the account checks compare
    // against empty strings.
    QVERIFY(!m_peers.isEmpty());
}

void TestNetworkApiLab::serverFeedListsTheVpnServer()
{
    NetworkApi api;
    QSignalSpy finished(&api, &NetworkApi::requestServerListFinished);
    api.requestServerList();
    QVERIFY(finished.wait(answerTimeoutMs));
    const Servers servers = finished.first().first().value<Servers>();
    // The lab feed lists exactly one server, the VPN endpoint at LAB_VPN_IP.
    QCOMPARE(servers.size(), 1);
    QCOMPARE(servers.first().ip, qEnvironmentVariable("LAB_VPN_IP"));
    QCOMPARE(servers.first().country, QStringLiteral("nl"));
    QCOMPARE(servers.first().city, QStringLiteral("Amsterdam"));
}

void TestNetworkApiLab::geoIpSeesTheClient()
{
    NetworkApi api;
    QSignalSpy finished(&api, &NetworkApi::requestCurrentIpAddressFinished);
    api.requestCurrentIpAddress();
    QVERIFY(finished.wait(answerTimeoutMs));
    QCOMPARE(finished.first().at(0).toString(), qEnvironmentVariable("LAB_CLIENT_IP"));
    // The lab's geo lookup is expected to place the client in "de".
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("de"));
}

void TestNetworkApiLab::accountOfEveryUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // One row per user. The name is the text before the first colon, and the password is
    // everything after it, further colons included.
    for (const QString &line : readLines(m_deployment + QStringLiteral("/lab/users.txt"))) {
        const QString user = line.section(QLatin1Char(':'), 0, 0);
        QTest::newRow(qPrintable(user)) << user << line.section(QLatin1Char(':'), 1);
    }
}

void TestNetworkApiLab::accountOfEveryUser()
{
    QFETCH(QString, user);
    QFETCH(QString, password);

    NetworkApi api;
    QSignalSpy finished(&api, &NetworkApi::apiRequestAccountFinished);
    api.requestWireguardData(user, password);
    QVERIFY(finished.wait(answerTimeoutMs));
    const auto account = finished.first().first().value<Account>();
    QCOMPARE(account.username, user);
    QVERIFY(account.id > 0);
    // value(1) is the tunnel address; a user missing from m_peers yields an empty string and a
    // failed comparison.
    QCOMPARE(account.wgIp, m_peers.value(user).value(1));
    // The private key really belongs to the peer the server knows.
    QCOMPARE(publicKeyOf(account.wgPrivateKey), m_peers.value(user).value(0));
    QCOMPARE(account.serverPublicKey, Deployment::wireGuardServerPublicKey());
    QCOMPARE(account.serverPublicKey,
        readLines(m_deployment + QStringLiteral("/lab/wireguard-server.pub")).value(0).trimmed());
}

void TestNetworkApiLab::refusedAccounts_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("credentials");

    const QStringList users = readLines(m_deployment + QStringLiteral("/lab/users.txt"));
    // At least two users are needed to build the row that uses one user's credentials on another
    // user's account.
    QVERIFY(users.size() >= 2);
    const QString first = users.at(0).section(QLatin1Char(':'), 0, 0);
    const QString second = users.at(1).section(QLatin1Char(':'), 0, 0);
    // Rows: a real user with a wrong password, an unknown user with an empty password, and the
    // second user's URL requested with the first user's full "user:password" line.
    QTest::newRow("wrong password") << first << first + QStringLiteral(":wrong");
    QTest::newRow("unknown user") << "mallory"
                                  << "mallory:";
    QTest::newRow("someone else's account") << second << users.at(0);
}

void TestNetworkApiLab::refusedAccounts()
{
    QFETCH(QString, user);
    QFETCH(QString, credentials);

    NetworkApi api;
    QSignalSpy finished(&api, &NetworkApi::apiRequestAccountFinished);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^NetworkApi: 'API Accounts URL' finished, error: ")));
    // The Basic header is built here instead of through requestWireguardData, so the user in the
    // URL and the credentials can differ.
    api.sendAuthorizedRequest(
        api.accountUrl(user), QStringLiteral("Basic ") + QString::fromLatin1(credentials.toUtf8().toBase64()));
    QVERIFY(finished.wait(answerTimeoutMs));
    const auto account = finished.first().first().value<Account>();
    QCOMPARE(account.id, Q_UINT64_C(0));
    QVERIFY(account.wgPrivateKey.isEmpty());
}

QTEST_GUILESS_MAIN(TestNetworkApiLab)
#include "tst_networkapilab.moc"
