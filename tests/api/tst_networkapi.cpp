/*
 * Tests NetworkApi against a local HTTPS test server. Each test queues canned answers on the
 * server, starts one NetworkApi request and waits for the matching finished signal through a
 * QSignalSpy. It then checks both the emitted values and the request the server recorded. init
 * builds a fresh server and client before every test, and config() points the client at that
 * server, trusting only the server's own certificate. Log lines a test expects are declared with
 * QTest::ignoreMessage before the request starts; a declared message that never appears fails the
 * test.
 */
#include "HttpsTestServer.h"
#include "api/NetworkApi.h"

#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Passed to the client as serverPublicKey. The account tests expect this exact text back in
// Account.serverPublicKey, even though the reply JSON never carries it.
const QString serverKey = QStringLiteral("c2VydmVyLXB1YmxpYy1rZXktZm9yLXRlc3RzLW9ubHk9");
// 68 copies of 't'. bearerTokenWithoutCredentials expects it verbatim after "Bearer ".
const QString apiToken = QString(68, QLatin1Char('t'));
// The id 4294967297 is 2^32 + 1, so it only compares equal if the client keeps the id as a 64-bit
// value; cut to 32 bits it would read as 1. account() checks every field here except
// wg_public_key.
const QByteArray accountJson = R"({"data": {"id": 4294967297, "username": "bob", "status": "active",
    "created": "2024-01-02", "updated": "2024-03-04", "wg_ip": "10.66.0.7",
    "wg_private_key": "cHViqcR8OM7gPHlcj1TwNq2cGZZrqf07BGV3et3kbau4TC==",
    "wg_public_key": "cmVwbHktcHVibGljLWtleS1pcy1uZXZlci11c2VkLXg9"}})";

// Reads a test file from TEST_DATA_DIR/api. If the file cannot be opened it returns an empty body
// rather than failing.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/api/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestNetworkApi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void serverList();
    void serverListError();
    void completeServerListUrl();
    void geoIp_data();
    void geoIp();
    void account_data();
    void account();
    void accountFailures_data();
    void accountFailures();
    void bearerTokenWithoutCredentials();
    void doRequestsAsksForFeedAndAddress();
    void silentServerIsCancelledByTimer();
    void nothingIsSentAfterStop();
    void untrustedCertificateIsRefused();

private:
    ApiConfig config() const;
    HttpsTestServer::Request onlyRequest() const;

    // Held by unique_ptr so init and cleanup control when each object is created and destroyed,
    // and so single tests can swap in a client with a different config.
    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<NetworkApi> m_api;
};

void TestNetworkApi::initTestCase()
{
    // Registering the types lets QSignalSpy store Servers and Account signal arguments, which
    // value<>() then reads back.
    qRegisterMetaType<Servers>("Servers");
    qRegisterMetaType<Account>("Account");
}

void TestNetworkApi::init()
{
    m_server = std::make_unique<HttpsTestServer>();
    QVERIFY(m_server->start());
    m_api = std::make_unique<NetworkApi>(config());
}

void TestNetworkApi::cleanup()
{
    // The client is destroyed before the server's count is read, so it cannot send anything after
    // the check. A nonzero count of unexpected requests fails the test.
    m_api.reset();
    QCOMPARE(m_server->unexpectedRequests(), 0);
    m_server.reset();
}

ApiConfig TestNetworkApi::config() const
{
    ApiConfig config;
    config.apiHost = m_server->hostAndPort();
    config.apiToken = apiToken;
    config.serverPublicKey = serverKey;
    // The server's own certificate is the only CA. untrustedCertificateIsRefused empties this list
    // to make the handshake fail.
    config.caCertificates = { m_server->certificate() };
    return config;
}

HttpsTestServer::Request TestNetworkApi::onlyRequest() const
{
    const auto requests = m_server->requests();
    // With zero or several recorded requests this returns a default Request. Path and header
    // comparisons on it then fail instead of silently checking an arbitrary request.
    return requests.size() == 1 ? requests.first() : HttpsTestServer::Request();
}

void TestNetworkApi::serverList()
{
    m_server->enqueue({ 200, QByteArrayLiteral("text/xml"), fixture(QStringLiteral("feed.xml")), false });
    QSignalSpy finished(m_api.get(), &NetworkApi::requestServerListFinished);
    // The feed holds duplicate and unavailable servers. The client drops them with warnings,
    // leaving 5 servers.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^NetworkApi: Duplicate server")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^NetworkApi: Not available servers")));
    // Codes NL and nl count once.
    QTest::ignoreMessage(QtInfoMsg, "NetworkApi: Request 'API Serverlist URL' finished, 5 servers in 2 countries");

    m_api->requestServerList();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().value<Servers>().size(), 5);
    QCOMPARE(m_api->servers().size(), 5);
    const auto request = onlyRequest();
    QCOMPARE(request.method, QByteArrayLiteral("GET"));
    QCOMPARE(request.path, QByteArrayLiteral("/feeds/serverinfo.xml"));
    // The server list is fetched without any authorization header, unlike the account requests.
    QVERIFY(!request.headers.contains("authorization"));
}

void TestNetworkApi::serverListError()
{
    m_server->enqueue({ 200, QByteArrayLiteral("text/xml"), fixture(QStringLiteral("feed-truncated.xml")), false });
    QSignalSpy finished(m_api.get(), &NetworkApi::requestServerListFinished);
    // The truncated feed logs a critical parse error, yet three servers still come out of it.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^NetworkApi: Cannot parse XML: ")));
    m_api->requestServerList();
    QVERIFY(finished.wait());
    QCOMPARE(m_api->servers().size(), 3);

    // A failed request reports an empty list and keeps the last good one.
    m_server->enqueue({ 503, QByteArrayLiteral("text/plain"), QByteArrayLiteral("down"), false });
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^NetworkApi: 'API Serverlist URL' finished, error: .+ \\(code: \\d+\\)$")));
    m_api->requestServerList();
    QVERIFY(finished.wait());
    QVERIFY(finished.last().first().value<Servers>().isEmpty());
    // The 503 reply emits an empty list, but servers() still holds the 3 servers from the earlier
    // reply.
    QCOMPARE(m_api->servers().size(), 3);
}

void TestNetworkApi::completeServerListUrl()
{
    // A configured URL in any spelling still finds its handler when the reply reports it normalised.
    ApiConfig complete = config();
    complete.apiHost = QStringLiteral("API.Example.TEST");
    complete.serverListUrl = QStringLiteral("HTTPS://%1/lists/Servers.xml").arg(m_server->hostAndPort());
    m_api = std::make_unique<NetworkApi>(complete);
    QCOMPARE(m_api->geoIpUrl(), QStringLiteral("https://api.example.test/v3/geoip"));

    m_server->enqueue({ 200, QByteArrayLiteral("text/xml"), QByteArrayLiteral("<tervoserverList/>"), false });
    QSignalSpy finished(m_api.get(), &NetworkApi::requestServerListFinished);
    QTest::ignoreMessage(QtInfoMsg, "NetworkApi: Request 'API *** URL' finished, 0 servers in 0 countries");
    m_api->requestServerList();
    QVERIFY(finished.wait());
    // The path keeps its case ("/lists/Servers.xml") even though the URL was given with an
    // upper-case scheme.
    QCOMPARE(onlyRequest().path, QByteArrayLiteral("/lists/Servers.xml"));
}

void TestNetworkApi::geoIp_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("countryCode");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("answer")
        << 200 << QByteArray(R"({"data": {"ip": "203.0.113.9", "iso_code": "NL"}})") << "203.0.113.9"
        << "NL"
        << "NetworkApi: Request 'API GEO IP URL' finished, location in 'NL' (203.0.113.9), valid: true";
    QTest::newRow("not an address") << 200 << QByteArray(R"({"data": {"ip": "localhost", "iso_code": "nl"}})")
                                    << "localhost"
                                    << "nl"
                                    << "NetworkApi: Request 'API GEO IP URL' finished, location in 'nl' (localhost), "
                                       "valid: false";
    QTest::newRow("no data member") << 200 << QByteArray(R"({"ip": "203.0.113.9"})") << ""
                                    << ""
                                    << "NetworkApi: Request 'API GEO IP URL' finished, location in '' (), valid: false";
    QTest::newRow("not json") << 200 << QByteArray("<html>busy</html>") << ""
                              << ""
                              << "NetworkApi: Request 'API GEO IP URL' finished, location in '' (), valid: false";
    QTest::newRow("http error") << 500 << QByteArray(R"({"data": {"ip": "203.0.113.9"}})") << "0.0.0.0"
                                << ""
                                << "";
}

void TestNetworkApi::geoIp()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, ip);
    QFETCH(QString, countryCode);
    QFETCH(QString, logLine);

    m_server->enqueueJson(body, status);
    QSignalSpy finished(m_api.get(), &NetworkApi::requestCurrentIpAddressFinished);
    QTest::ignoreMessage(QtInfoMsg, "NetworkApi: Request current IP address");
    // Bodies starting with '<' are not JSON, so the client also logs a critical parse error before
    // reporting.
    if (body.startsWith('<'))
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression(QStringLiteral("^NetworkApi: Cannot parse JSON document. Error: '.+'$")));
    if (logLine.isEmpty())
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^NetworkApi: 'API GEO IP URL' finished, error: ")));
    else
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logLine));

    m_api->requestCurrentIpAddress();
    QVERIFY(finished.wait());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), ip);
    QCOMPARE(finished.first().at(1).toString(), countryCode);
    QCOMPARE(onlyRequest().path, QByteArrayLiteral("/v3/geoip"));
    QCOMPARE(onlyRequest().headers.value("accept"), QByteArrayLiteral("application/json"));
    // currentIp() and countryCode() are only compared for rows with status 200.
    if (status == 200) {
        QCOMPARE(m_api->currentIp(), ip);
        QCOMPARE(m_api->countryCode(), countryCode);
    }
}

// The first password holds a colon and a non-ASCII letter. The Basic header must still be the
// Base64 of the UTF-8 bytes of "user:password".
void TestNetworkApi::account_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("user") << "bob"
                          << "s3cret: ü" << QByteArray("/v3_1/private/accounts/bob");
    QTest::newRow("empty password") << "bob"
                                    << "" << QByteArray("/v3_1/private/accounts/bob");
    // A name cannot reach another path or add a query.
    QTest::newRow("name with path characters") << "../admin?x=1#y"
                                               << "pw" << QByteArray("/v3_1/private/accounts/..%2Fadmin%3Fx%3D1%23y");
}

void TestNetworkApi::account()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QByteArray, path);

    m_server->enqueueJson(accountJson);
    QSignalSpy finished(m_api.get(), &NetworkApi::apiRequestAccountFinished);
    QTest::ignoreMessage(QtInfoMsg, "NetworkApi: Request wireguard data");
    m_api->requestWireguardData(userName, password);
    QVERIFY(finished.wait());

    const auto request = onlyRequest();
    QCOMPARE(request.path, path);
    // The expected header is built the same way the client should build it. For the empty password
    // it encodes "bob:".
    QCOMPARE(request.headers.value("authorization"),
        QByteArrayLiteral("Basic ") + (userName + QLatin1Char(':') + password).toUtf8().toBase64());
    QCOMPARE(request.headers.value("accept"), QByteArrayLiteral("application/json"));

    const auto account = finished.first().first().value<Account>();
    QCOMPARE(account.id, Q_UINT64_C(4294967297));
    QCOMPARE(account.username, QStringLiteral("bob"));
    QCOMPARE(account.status, QStringLiteral("active"));
    QCOMPARE(account.created, QStringLiteral("2024-01-02"));
    QCOMPARE(account.updated, QStringLiteral("2024-03-04"));
    QCOMPARE(account.wgIp, QStringLiteral("10.66.0.7"));
    QCOMPARE(account.wgPrivateKey, QStringLiteral("cHViqcR8OM7gPHlcj1TwNq2cGZZrqf07BGV3et3kbau4TC=="));
    // The key comes from ApiConfig, not from the reply body.
    QCOMPARE(account.serverPublicKey, serverKey);
}

// message is a regular expression for the one expected log line; empty means no line is expected.
// serverPublicKey is what the otherwise empty Account must carry.
void TestNetworkApi::accountFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("serverPublicKey");

    QTest::newRow("authentication required")
        << 401 << QByteArray(R"({"error": "no"})") << "^NetworkApi: 'API Accounts URL' finished, error: "
        << "";
    QTest::newRow("not found") << 404 << QByteArray() << "^NetworkApi: 'API Accounts URL' finished, error: "
                               << "";
    QTest::newRow("not json") << 200 << QByteArray("{\"data\": {") << "^NetworkApi: Cannot parse JSON document"
                              << "";
    // Valid JSON without the record still names the server's key, as every parsed reply does.
    QTest::newRow("array") << 200 << QByteArray("[1, 2]") << "" << serverKey;
}

void TestNetworkApi::accountFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, serverPublicKey);

    m_server->enqueueJson(body, status);
    QSignalSpy finished(m_api.get(), &NetworkApi::apiRequestAccountFinished);
    if (!message.isEmpty())
        QTest::ignoreMessage(status == 200 ? QtCriticalMsg : QtWarningMsg, QRegularExpression(message));
    m_api->requestWireguardData(QStringLiteral("bob"), QStringLiteral("wrong"));
    QVERIFY(finished.wait());
    const auto account = finished.first().first().value<Account>();
    // Every failure yields an Account with id 0 and empty name and private key.
    QCOMPARE(account.id, Q_UINT64_C(0));
    QVERIFY(account.username.isEmpty());
    QVERIFY(account.wgPrivateKey.isEmpty());
    QCOMPARE(account.serverPublicKey, serverPublicKey);
}

void TestNetworkApi::bearerTokenWithoutCredentials()
{
    m_server->enqueueJson(accountJson);
    QSignalSpy finished(m_api.get(), &NetworkApi::apiRequestAccountFinished);
    // A null authorization makes the client fall back to the configured bearer token. accountUrl()
    // without a name targets "/v3_1/private/accounts".
    m_api->sendAuthorizedRequest(m_api->accountUrl(), QString());
    QVERIFY(finished.wait());
    QCOMPARE(onlyRequest().path, QByteArrayLiteral("/v3_1/private/accounts"));
    QCOMPARE(onlyRequest().headers.value("authorization"), QByteArrayLiteral("Bearer ") + apiToken.toLatin1());
}

void TestNetworkApi::doRequestsAsksForFeedAndAddress()
{
    // Either request may reach the server first, so both get the same answer.
    const QByteArray body = R"({"data": {"ip": "203.0.113.9", "iso_code": "nl"}})";
    // The feed request also receives this JSON, which fails as XML and causes the expected
    // critical log. The address request reads its ip from the same body.
    m_server->enqueueJson(body);
    m_server->enqueueJson(body);
    QSignalSpy feed(m_api.get(), &NetworkApi::requestServerListFinished);
    QSignalSpy address(m_api.get(), &NetworkApi::requestCurrentIpAddressFinished);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^NetworkApi: Cannot parse XML: ")));

    m_api->doRequests();
    // QTRY_COMPARE keeps running the event loop until the two signals have fired twice in total or
    // the timeout expires.
    QTRY_COMPARE(feed.count() + address.count(), 2);
    QCOMPARE(address.first().first().toString(), QStringLiteral("203.0.113.9"));
    QStringList paths;
    for (const auto &request : m_server->requests())
        paths << QString::fromLatin1(request.path);
    // Sorted because the two requests may reach the server in either order.
    paths.sort();
    QCOMPARE(paths, QStringList({ "/feeds/serverinfo.xml", "/v3/geoip" }));
}

void TestNetworkApi::silentServerIsCancelledByTimer()
{
    ApiConfig quick = config();
    quick.timeoutMs = 300;
    m_api = std::make_unique<NetworkApi>(quick);
    HttpsTestServer::Answer silent;
    silent.silent = true;
    m_server->enqueue(silent);
    QSignalSpy finished(m_api.get(), &NetworkApi::requestCurrentIpAddressFinished);
    QTest::ignoreMessage(QtInfoMsg,
        qPrintable(QStringLiteral("ReplyTimeout: Request 'https://%1/v3/geoip', cancelled by timer")
                       .arg(m_server->hostAndPort())));
    QTest::ignoreMessage(QtWarningMsg, "NetworkApi: 'API GEO IP URL' finished, error: Operation canceled (code: 5)");

    m_api->requestCurrentIpAddress();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("0.0.0.0"));
    QCOMPARE(finished.first().at(1).toString(), QString());
}

void TestNetworkApi::nothingIsSentAfterStop()
{
    // After stop() every request entry point is called once. No QNetworkReply may exist as a child
    // of the client afterwards.
    m_api->stop();
    m_api->doRequests();
    m_api->requestServerList();
    m_api->requestCurrentIpAddress();
    m_api->requestWireguardData(QStringLiteral("bob"), QStringLiteral("pw"));
    m_api->sendAuthorizedRequest(m_api->accountUrl(), QString());
    QVERIFY(m_api->findChildren<QNetworkReply *>().isEmpty());

    // A request of a running client arrives alone.
    NetworkApi running(config());
    m_server->enqueueJson(R"({"data": {}})");
    QSignalSpy finished(&running, &NetworkApi::requestCurrentIpAddressFinished);
    running.requestCurrentIpAddress();
    QVERIFY(finished.wait());
    QCOMPARE(m_server->requests().size(), 1);
}

void TestNetworkApi::untrustedCertificateIsRefused()
{
    ApiConfig untrusting = config();
    // Without a CA the server's certificate is not trusted. The reply fails with code 6 before any
    // HTTP request is made, so the server records no request.
    untrusting.caCertificates.clear();
    m_api = std::make_unique<NetworkApi>(untrusting);
    QSignalSpy finished(m_api.get(), &NetworkApi::requestCurrentIpAddressFinished);
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^NetworkApi: 'API GEO IP URL' finished, error: .*\\(code: 6\\)$")));
    m_api->requestCurrentIpAddress();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("0.0.0.0"));
    QVERIFY(m_server->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestNetworkApi)
#include "tst_networkapi.moc"
