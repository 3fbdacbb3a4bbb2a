/*
 * Checks how NetworkApi::parseServerList turns an XML server feed into a Servers list: which
 * elements it drops, how it groups entries by country and sorts them, which fields it fills, and
 * what it returns for truncated or non-XML input. One NetworkApi is built in initTestCase and
 * every test calls it with nothing but the feed text. Fixtures come from TEST_DATA_DIR/api, and
 * describe() flattens a result so that a whole list can be checked in one QCOMPARE.
 */
#include "api/NetworkApi.h"
#include "api/ServerList.h"

#include <QFile>
#include <QtTest>

namespace {
// Reads a fixture as UTF-8 text. A missing file aborts the whole run through qFatal instead of
// handing a test an empty feed.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/api/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Keeps only name, country and city, in list order, so one comparison shows both which servers
// survived and the order they ended in.
QStringList describe(const Servers &list)
{
    QStringList result;
    for (const Server &server : list)
        result << QStringLiteral("%1|%2|%3").arg(server.name, server.country, server.city);
    return result;
}
} // namespace

class TestServerListParser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void feedIsFilteredGroupedAndSorted();
    void serverFields();
    void truncatedFeedKeepsWhatWasRead();
    void brokenInput_data();
    void brokenInput();

private:
    NetworkApi *m_api = nullptr;
};

void TestServerListParser::initTestCase()
{
    ApiConfig config;
    config.apiHost = QStringLiteral("api.example.test");
    // Parented to the test object, so the same instance serves every test and is deleted along
    // with it.
    m_api = new NetworkApi(config, this);
}

void TestServerListParser::feedIsFilteredGroupedAndSorted()
{
    // Each ignoreMessage must be matched by a logged line or the test fails, so these also assert
    // that the duplicate and the unavailable entry are reported.
    QTest::ignoreMessage(QtWarningMsg, "NetworkApi: Duplicate server detected: 'de, Frankfurt'");
    QTest::ignoreMessage(QtWarningMsg, "NetworkApi: Not available servers: se, Stockholm (0.00)");
    const Servers servers = m_api->parseServerList(fixture(QStringLiteral("feed.xml")));

    // Hidden (visible and status 0 or missing), duplicate, unavailable and misnamed elements are left out;
    // NL and nl form one group, and upper case sorts before lower case.
    QCOMPARE(describe(servers),
        QStringList({ "de-01|de|Frankfurt", "de-02|de|debrecen", "nl-01|nl|Amsterdam", "nl-02|NL|Rotterdam",
            "nl-03|nl|almere" }));
}

void TestServerListParser::serverFields()
{
    // Regular expressions are used because this test only needs the same feed parsed again, not
    // the exact wording the previous test already pins down.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^NetworkApi: Duplicate server")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^NetworkApi: Not available servers")));
    const Servers servers = m_api->parseServerList(fixture(QStringLiteral("feed.xml")));

    const Server amsterdam = ServerList::serverByIp(servers, QStringLiteral("10.0.0.1"));
    QCOMPARE(amsterdam.id, QStringLiteral("10.0.0.1"));
    QCOMPARE(amsterdam.capacity, 100);
    QCOMPARE(amsterdam.load, 12.5f);
    QVERIFY(!amsterdam.countryServer);
    QVERIFY(!amsterdam.favorite);
    QVERIFY(!amsterdam.serviceHeader);

    const Server almere = ServerList::serverByIp(servers, QStringLiteral("10.0.0.3"));
    QCOMPARE(almere.capacity, 0);
    QCOMPARE(almere.load, 0.0f);
    // The first Frankfurt element is kept, with its own load.
    QCOMPARE(ServerList::serverByIp(servers, QStringLiteral("10.0.1.1")).load, 0.0f);
}

void TestServerListParser::truncatedFeedKeepsWhatWasRead()
{
    // The critical line is logged when the reader hits the cut, yet entries completed before that
    // point are still returned.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^NetworkApi: Cannot parse XML: .+")));
    const Servers servers = m_api->parseServerList(fixture(QStringLiteral("feed-truncated.xml")));
    QCOMPARE(describe(servers), QStringList({ "se-02|se|Uppsala", "de-03|de|Berlin", "de-04|de|Aachen" }));
}

void TestServerListParser::brokenInput_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("not xml") << QStringLiteral("{\"data\": []}");
    QTest::newRow("html error page") << QStringLiteral("<html><body><p>502</body></html>");
    // The length is passed explicitly so that all five characters, including the leading control
    // characters, reach the parser.
    QTest::newRow("binary") << QString::fromLatin1("\x01\x02<<\xff", 5);
}

void TestServerListParser::brokenInput()
{
    QFETCH(QString, text);
    // Every row must log the parse error and yield an empty list, and an empty string counts as
    // broken input here too.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^NetworkApi: Cannot parse XML: .+")));
    QVERIFY(m_api->parseServerList(text).isEmpty());
}

QTEST_GUILESS_MAIN(TestServerListParser)
#include "tst_serverlistparser.moc"
