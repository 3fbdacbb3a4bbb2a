/*
 * Unit tests for the Server value type, the ServerList helper functions and the CountryNames
 * table, with no network involved. catalogue() supplies five servers in two countries with
 * mixed-case codes in scrambled order. The tests use it to pin down how lookups, grouping, sorting
 * and favourite marking treat case and order. Helpers reduce result lists to host names so they
 * compare as QStringLists.
 */
#include "api/CountryNames.h"
#include "api/Server.h"
#include "api/ServerList.h"

#include <QtTest>

namespace {
// The id is set to the address, and the name is left empty unless given.
Server makeServer(const QString &country, const QString &city, const QString &ip, const QString &name = QString())
{
    Server server;
    server.country = country;
    server.city = city;
    server.ip = ip;
    server.id = ip;
    server.name = name;
    return server;
}

QStringList names(const Servers &list)
{
    QStringList result;
    for (const Server &server : list)
        result << server.name;
    return result;
}

// Country entries have no name, so the country code stands in for them.
QStringList favoriteNames(const Servers &list)
{
    QStringList result;
    for (const Server &server : list) {
        if (server.favorite)
            result << (server.name.isEmpty() ? server.country : server.name);
    }
    return result;
}

// Two servers per country, deliberately out of order and with mixed-case codes.
Servers catalogue()
{
    return { makeServer(QStringLiteral("nl"), QStringLiteral("rotterdam"), QStringLiteral("10.0.0.2"),
                 QStringLiteral("nl-02.example.net")),
        makeServer(QStringLiteral("DE"), QStringLiteral("Berlin"), QStringLiteral("10.0.1.1"),
            QStringLiteral("de-01.example.net")),
        makeServer(QStringLiteral("NL"), QStringLiteral("Utrecht"), QStringLiteral("10.0.0.3"),
            QStringLiteral("nl-03.example.net")),
        makeServer(QStringLiteral("nl"), QStringLiteral("Amsterdam"), QStringLiteral("10.0.0.1"),
            QStringLiteral("nl-01.example.net")),
        makeServer(QStringLiteral("de"), QStringLiteral("Aachen"), QStringLiteral("10.0.1.2"),
            QStringLiteral("de-02.example.net")) };
}
} // namespace

class TestServer : public QObject {
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void equalityIgnoresLoad();
    void countryEntries();
    void texts();
    void matchesPhrase_data();
    void matchesPhrase();
    void countryCodesAndNames();
    void lookups();
    void displayNameForIp_data();
    void displayNameForIp();
    void setFavoriteByIp();
    void markFavorites_data();
    void markFavorites();
    void groupAndSort();
    void classifiers_data();
    void classifiers();
    void countryNameTable_data();
    void countryNameTable();
    void locationLogText();
};

// Rows: a default server, or one with only a load, is invalid. A capacity or a city alone makes it
// valid. A country entry with only a city is invalid until it gets an id or a country code.
void TestServer::validity_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<bool>("valid");

    Server server;
    QTest::newRow("default") << server << false;
    server.load = 5;
    QTest::newRow("only a load") << server << false;
    server = Server();
    server.capacity = 1;
    QTest::newRow("only a capacity") << server << true;
    server = Server();
    server.city = QStringLiteral("Oslo");
    QTest::newRow("only a city") << server << true;
    server.countryServer = true;
    QTest::newRow("country entry with only a city") << server << false;
    server.id = QStringLiteral("{id}");
    QTest::newRow("country entry with an id") << server << true;
    server.id.clear();
    server.country = QStringLiteral("no");
    QTest::newRow("country entry with a code") << server << true;
}

void TestServer::validity()
{
    QFETCH(Server, server);
    QFETCH(bool, valid);
    QCOMPARE(server.isValid(), valid);
}

// operator== ignores load but compares favorite and capacity.
void TestServer::equalityIgnoresLoad()
{
    Server a = makeServer(QStringLiteral("nl"), QStringLiteral("Amsterdam"), QStringLiteral("10.0.0.1"));
    Server b = a;
    b.load = 99.5f;
    QCOMPARE(a, b);
    b.favorite = true;
    QVERIFY(a != b);
    b = a;
    b.capacity = 1;
    QVERIFY(a != b);
}

void TestServer::countryEntries()
{
    // A country entry gets a braced UUID as id. label() gives the country's name, while
    // displayText() gives the bare code.
    const Server country = Server::makeCountryEntry(QStringLiteral("nl"));
    QVERIFY(country.countryServer);
    QVERIFY(!country.serviceHeader);
    QVERIFY(country.name.isEmpty());
    QVERIFY(ServerList::isUuid(country.id));
    QVERIFY(country.id.startsWith(QLatin1Char('{')));
    QCOMPARE(country.label(), QStringLiteral("Netherlands"));
    QCOMPARE(country.displayText(), QStringLiteral("nl"));

    // recentMarker is "*2". The header takes its label from the second argument, and these two
    // calls get different ids.
    const Server header = Server::makeCountryEntry(Server::recentMarker, QStringLiteral("Recent"));
    QVERIFY(header.serviceHeader);
    QCOMPARE(header.country, QStringLiteral("*2"));
    QCOMPARE(header.label(), QStringLiteral("Recent"));
    QVERIFY(header.id != country.id);
}

void TestServer::texts()
{
    const Server server = makeServer(QStringLiteral("de"), QStringLiteral("Berlin"), QStringLiteral("10.0.1.1"));
    QCOMPARE(server.describe(), QStringLiteral("de, Berlin"));
    QCOMPARE(server.displayText(), QStringLiteral("de, Berlin"));
    QCOMPARE(server.label(), QStringLiteral("Germany"));
    // An unknown code gives an empty label.
    QCOMPARE(makeServer(QStringLiteral("zz"), QString(), QString()).label(), QString());
}

void TestServer::matchesPhrase_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("matches");

    // Matching is a case-insensitive substring test on country name, city and host name. "de,"
    // would match describe()'s "de, Berlin", so that text is not searched, nor is the address.
    QTest::newRow("country name, other case") << "GERM" << true;
    QTest::newRow("city") << "erli" << true;
    QTest::newRow("host name") << "DE-01" << true;
    QTest::newRow("empty phrase") << "" << true;
    QTest::newRow("address is not searched") << "10.0" << false;
    QTest::newRow("country code is not searched") << "de," << false;
}

void TestServer::matchesPhrase()
{
    QFETCH(QString, phrase);
    QFETCH(bool, matches);
    const Server server = makeServer(QStringLiteral("de"), QStringLiteral("Berlin"), QStringLiteral("10.0.1.1"),
        QStringLiteral("de-01.example.net"));
    QCOMPARE(server.matchesPhrase(phrase), matches);
}

void TestServer::countryCodesAndNames()
{
    const Servers list = catalogue();
    // DE and de collapse to one lower-case code, and the codes come out sorted.
    QCOMPARE(ServerList::countryCodes(list), QStringList({ "de", "nl" }));
    // Distinct by exact text before naming, so both spellings of a code are named.
    QCOMPARE(ServerList::countryNames(list), QStringList({ "Germany", "Germany", "Netherlands", "Netherlands" }));
    // The lookup ignores case ("NL" finds nl and NL entries) and keeps list order.
    QCOMPARE(names(ServerList::serversOfCountry(list, QStringLiteral("NL"))),
        QStringList({ "nl-02.example.net", "nl-03.example.net", "nl-01.example.net" }));
    QVERIFY(ServerList::serversOfCountry(list, QStringLiteral("se")).isEmpty());
    QVERIFY(ServerList::countryCodes(Servers()).isEmpty());
}

void TestServer::lookups()
{
    const Servers list = catalogue();
    QCOMPARE(ServerList::serverByIp(list, QStringLiteral("10.0.1.2")).name, QStringLiteral("de-02.example.net"));
    // Only an exact address matches; the prefix "10.0.1." yields an invalid server.
    QVERIFY(!ServerList::serverByIp(list, QStringLiteral("10.0.1.")).isValid());
    QCOMPARE(ServerList::ipForName(list, QStringLiteral("nl-03.example.net")), QStringLiteral("10.0.0.3"));
    // An unknown name is returned unchanged.
    QCOMPARE(ServerList::ipForName(list, QStringLiteral("gone.example.net")), QStringLiteral("gone.example.net"));
    QCOMPARE(ServerList::ipList(list), QStringList({ "10.0.0.2", "10.0.1.1", "10.0.0.3", "10.0.0.1", "10.0.1.2" }));
}

void TestServer::displayNameForIp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("known address") << "10.0.0.1"
                                   << "nl-01.example.net";
    QTest::newRow("unknown address") << "10.9.9.9"
                                     << "10.9.9.9";
    QTest::newRow("not an address") << "nl"
                                    << "nl";
    QTest::newRow("empty") << ""
                           << "";
}

void TestServer::displayNameForIp()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ServerList::displayNameForIp(catalogue(), text), shown);
}

void TestServer::setFavoriteByIp()
{
    Servers list = catalogue();
    list << list.at(0);
    ServerList::setFavoriteByIp(list, QStringLiteral("10.0.0.2"), true);
    QCOMPARE(favoriteNames(list), QStringList({ "nl-02.example.net", "nl-02.example.net" }));
    ServerList::setFavoriteByIp(list, QStringLiteral("nl-02.example.net"), false);
    QCOMPARE(favoriteNames(list).size(), 2);
    ServerList::setFavoriteByIp(list, QStringLiteral("10.0.0.2"), false);
    QVERIFY(favoriteNames(list).isEmpty());
}

void TestServer::markFavorites_data()
{
    QTest::addColumn<QStringList>("favorites");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("by address") << QStringList({ "10.0.1.1" }) << QStringList({ "de-01.example.net" });
    QTest::newRow("by host name") << QStringList({ "nl-01.example.net" }) << QStringList({ "nl-01.example.net" });
    // "nl" marks only the appended country entry, not the servers whose country is nl. "NL" marks
    // nothing because the entry's code is compared exactly.
    QTest::newRow("code marks only the country entry") << QStringList({ "nl" }) << QStringList({ "nl" });
    QTest::newRow("code compared exactly") << QStringList({ "NL" }) << QStringList();
    QTest::newRow("unknown texts") << QStringList({ "10.9.9.9", "gone.example.net", "{x}" }) << QStringList();
}

void TestServer::markFavorites()
{
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, marked);

    Servers list = catalogue();
    list << Server::makeCountryEntry(QStringLiteral("nl"));
    // Earlier marks are cleared.
    list[1].favorite = true;
    ServerList::markFavorites(list, favorites);
    QCOMPARE(favoriteNames(list), marked);
}

void TestServer::groupAndSort()
{
    const Servers list = catalogue();
    const Servers sorted = ServerList::groupAndSort(list);
    // de comes before nl. Inside nl, cities sort with case: Amsterdam, Utrecht, rotterdam, because
    // 'r' sorts after 'U'. The DE and de entries group together.
    QCOMPARE(names(sorted),
        QStringList({ "de-02.example.net", "de-01.example.net", "nl-01.example.net", "nl-03.example.net",
            "nl-02.example.net" }));
    // groupAndSort returns a new list and leaves its input in its original order.
    QCOMPARE(names(list).first(), QStringLiteral("nl-02.example.net"));
}

void TestServer::classifiers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("countryCode");
    QTest::addColumn<bool>("hostName");
    QTest::addColumn<bool>("uuid");

    // Rows: two letters count as a country code and not a host name. A single character counts as
    // a host name. A blank or empty text counts as neither. The all-zero UUID is rejected.
    QTest::newRow("code") << "nl" << true << false << false;
    QTest::newRow("one character") << "n" << false << true << false;
    QTest::newRow("host") << "nl-01.example.net" << false << true << false;
    QTest::newRow("host with blank") << "nl 01" << false << false << false;
    QTest::newRow("empty") << "" << false << false << false;
    QTest::newRow("uuid") << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}" << false << false << true;
    QTest::newRow("null uuid") << "{00000000-0000-0000-0000-000000000000}" << false << false << false;
}

void TestServer::classifiers()
{
    QFETCH(QString, text);
    QFETCH(bool, countryCode);
    QFETCH(bool, hostName);
    QFETCH(bool, uuid);
    QCOMPARE(ServerList::isCountryCode(text), countryCode);
    QCOMPARE(ServerList::isHostName(text), hostName);
    QCOMPARE(ServerList::isUuid(text), uuid);
}

void TestServer::countryNameTable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");

    // Names are found for either case of a code. countryCodeForName returns the lower-case code,
    // and list markers such as "*1" are unknown.
    QTest::newRow("lower case") << "nl"
                                << "Netherlands";
    QTest::newRow("upper case") << "NL"
                                << "Netherlands";
    QTest::newRow("joined words split") << "us"
                                        << "United States";
    QTest::newRow("three words") << "gb"
                                 << "United Kingdom";
    QTest::newRow("unknown") << "zz"
                             << "";
    QTest::newRow("list marker") << "*1"
                                 << "";
}

void TestServer::countryNameTable()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(CountryNames::countryName(code), name);
    QCOMPARE(CountryNames::isKnownCountry(code), !name.isEmpty());
    if (!name.isEmpty())
        QCOMPARE(CountryNames::countryCodeForName(name), code.toLower());
}

void TestServer::locationLogText()
{
    // true prefixes "VPN "; the address and code are quoted as given, even when empty.
    QCOMPARE(ServerList::locationLogText(QStringLiteral("10.0.0.1"), QStringLiteral("nl"), true),
        QStringLiteral("VPN location in 'nl' (10.0.0.1)"));
    QCOMPARE(ServerList::locationLogText(QStringLiteral("0.0.0.0"), QString(), false),
        QStringLiteral("location in '' (0.0.0.0)"));
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
