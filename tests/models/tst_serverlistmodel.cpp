/*
 * Unit tests for ServerListModel in its All, Recent and Recommended kinds, and for
 * RecommendedServers::fromPingResults, over a five-server catalogue in three countries. init
 * clears the QSettings store and creates a fresh Settings for each test, so favourites, recent
 * servers and the stored current server never carry over between tests; cleanup deletes it. Most
 * tests attach a ModelWatcher to check consistency and record row notifications, then compare
 * whole columns through the column helper. The model is a flat list: country or section rows sit
 * at the top level, and expanding one inserts its server rows directly below it, which explains
 * the row ranges the tests expect.
 */
#include "ModelWatcher.h"
#include "api/Server.h"
#include "common/Settings.h"
#include "models/RecommendedServers.h"
#include "models/ServerListModel.h"

#include <QSettings>
#include <QtTest>

namespace {

Server makeServer(const QString &country, const QString &city, const QString &ip)
{
    Server server;
    server.country = country;
    server.city = city;
    server.ip = ip;
    // The id equals the address, so the tests can select or mark a server by its address.
    server.id = ip;
    // The host name is the code plus the lower-cased city; nl and Rotterdam give
    // nl-rotterdam.example.net, which pickServer uses to select a server by name.
    server.name = QStringLiteral("%1-%2.example.net").arg(country, city.toLower());
    return server;
}

// In feed order: grouped by code, each group sorted by city.
Servers catalogue()
{
    return { makeServer(QStringLiteral("de"), QStringLiteral("Aachen"), QStringLiteral("10.1.0.2")),
        makeServer(QStringLiteral("de"), QStringLiteral("Berlin"), QStringLiteral("10.1.0.1")),
        makeServer(QStringLiteral("nl"), QStringLiteral("Amsterdam"), QStringLiteral("10.0.0.1")),
        makeServer(QStringLiteral("nl"), QStringLiteral("Rotterdam"), QStringLiteral("10.0.0.2")),
        makeServer(QStringLiteral("se"), QStringLiteral("Stockholm"), QStringLiteral("10.2.0.1")) };
}

QStringList column(const ServerListModel &model, int role)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row), role).toString();
    return result;
}

QString idOfRow(const ServerListModel &model, int row)
{
    return model.data(model.index(row), ServerListModel::Id).toString();
}

const QString nlFlag = QStringLiteral("qrc:/resources/icons/flags/nl.png");
const QString unknownFlag = QStringLiteral("qrc:/resources/icons/flags/unknown.png");

} // namespace

class TestServerListModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void countryRows();
    void expandAndCollapse();
    void expandAllAndCollapseAll();
    void expandFailures();
    void attrVisible_data();
    void attrVisible();
    void delegateAttributes_data();
    void delegateAttributes();
    void recentSections();
    void favoritesSection();
    void rebuildCollapsesSections();
    void pickCountry();
    void pickServer();
    void storedIndexSelectsServer();
    void storedServerIsAnnouncedOnBuild();
    void emptyList();
    void flagImageSource_data();
    void flagImageSource();
    void recommendedModel();
    void recommendedServers_data();
    void recommendedServers();

private:
    Settings *m_settings = nullptr;
};

void TestServerListModel::initTestCase()
{
    // Test mode points QStandardPaths at test-only locations for the whole case.
    QStandardPaths::setTestModeEnabled(true);
}

void TestServerListModel::init()
{
    // Clears this native user-scope store and syncs it before each fresh Settings is created.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VPN"), QStringLiteral("Velotrask"));
    store.clear();
    store.sync();
    // The Settings object is parented to the test, but cleanup deletes it explicitly so every test
    // starts with a new one.
    m_settings = new Settings(this);
}

void TestServerListModel::cleanup()
{
    delete m_settings;
    m_settings = nullptr;
}

void TestServerListModel::countryRows()
{
    ServerListModel model(ServerListModel::All, m_settings);
    ModelWatcher watcher(&model);
    QSignalSpy isEmpty(&model, &ServerListModel::isEmptyChanged);
    QCOMPARE(model.objectName(), QStringLiteral("ServerListModel"));

    // A fresh All model lists one row per country, inserted as a single 0-2 range.
    model.createServerList(catalogue(), false);
    QCOMPARE(ModelWatcher::ranges(watcher.inserted), QStringList { QStringLiteral("0-2") });
    QCOMPARE(column(model, ServerListModel::CountryName),
        QStringList({ QStringLiteral("Germany"), QStringLiteral("Netherlands"), QStringLiteral("Sweden") }));
    QCOMPARE(column(model, ServerListModel::Country),
        QStringList({ QStringLiteral("de"), QStringLiteral("nl"), QStringLiteral("se") }));
    // isEmptyChanged must fire exactly once during the build, with true.
    QCOMPARE(isEmpty.count(), 1);
    QCOMPARE(isEmpty.first().first().toBool(), true);
    QVERIFY(model.isEmpty());
    // Country rows have no children; their servers appear as sibling rows only when expanded.
    QCOMPARE(model.rowCount(model.index(0)), 0);
    const QModelIndex nl = model.index(1);
    QCOMPARE(model.data(nl, ServerListModel::CountryServer).toBool(), true);
    QCOMPARE(model.data(nl, ServerListModel::ServiceItem).toBool(), false);
    QCOMPARE(model.data(nl, ServerListModel::CountryFlagSource).toString(), nlFlag);
    // A country row's search field is its lower-cased name followed by three colons, with city,
    // host and address left empty; server rows fill them in, as expandAndCollapse shows.
    QCOMPARE(model.data(nl, ServerListModel::SearchField).toString(), QStringLiteral("netherlands:::"));
    QVERIFY(!model.data(nl, Qt::DisplayRole).isValid());
    // An invalid index gives the id 0.
    QCOMPARE(model.data(QModelIndex(), ServerListModel::Id).toString(), QStringLiteral("0"));
    QCOMPARE(model.roleNames().value(266), QByteArray("SearchField"));
}

void TestServerListModel::expandAndCollapse()
{
    ServerListModel model(ServerListModel::All, m_settings);
    model.createServerList(catalogue(), false);
    ModelWatcher watcher(&model);
    QSignalSpy expanded(&model, &ServerListModel::expandableStateChanged);
    const QString nl = idOfRow(model, 1);

    // Expanding Netherlands at row 1 inserts its two servers right below it as rows 2-3, which
    // moves Sweden to row 4.
    model.expandCurrentItem(nl, true);
    QCOMPARE(ModelWatcher::ranges(watcher.inserted), QStringList { QStringLiteral("2-3") });
    QCOMPARE(column(model, ServerListModel::City),
        QStringList({ QString(), QString(), QStringLiteral("Amsterdam"), QStringLiteral("Rotterdam"), QString() }));
    QCOMPARE(model.data(model.index(3), ServerListModel::SearchField).toString(),
        QStringLiteral("netherlands:rotterdam:nl-rotterdam.example.net:10.0.0.2"));
    QCOMPARE(expanded.count(), 1);
    QCOMPARE(expanded.first(), QVariantList({ nl, true }));
    // Expansion also emits dataChanged, presumably for the country row's own state.
    QVERIFY(!watcher.changed.isEmpty());

    watcher.clear();
    // Expanding an already expanded country inserts nothing and emits no second
    // expandableStateChanged.
    model.expandCurrentItem(nl, true);
    QCOMPARE(watcher.inserted.count(), 0);
    QCOMPARE(expanded.count(), 1);

    model.expandCurrentItem(nl, false);
    QCOMPARE(ModelWatcher::ranges(watcher.removed), QStringList { QStringLiteral("2-3") });
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(expanded.last(), QVariantList({ nl, false }));

    watcher.clear();
    // Collapsing an already collapsed country removes nothing and emits nothing.
    model.expandCurrentItem(nl, false);
    QCOMPARE(watcher.removed.count(), 0);
    QCOMPARE(expanded.count(), 2);
}

void TestServerListModel::expandAllAndCollapseAll()
{
    ServerListModel model(ServerListModel::All, m_settings);
    model.createServerList(catalogue(), false);
    ModelWatcher watcher(&model);

    // Countries expand in turn, and earlier insertions shift later rows: de's two servers take
    // 1-2, nl moves to row 3 so its servers take 4-5, and se moves to row 6 so its one server
    // takes 7. Three countries plus five servers make eight rows.
    model.expandAll();
    QCOMPARE(ModelWatcher::ranges(watcher.inserted),
        QStringList({ QStringLiteral("1-2"), QStringLiteral("4-5"), QStringLiteral("7-7") }));
    QCOMPARE(model.rowCount(), 8);
    // Collapsing also goes country by country on a shrinking list: de's servers at 1-2, then nl,
    // now at row 1, loses 2-3, then se, now at row 2, loses 3-3.
    model.collapseAll();
    QCOMPARE(ModelWatcher::ranges(watcher.removed),
        QStringList({ QStringLiteral("1-2"), QStringLiteral("2-3"), QStringLiteral("3-3") }));
    QCOMPARE(model.rowCount(), 3);
}

void TestServerListModel::expandFailures()
{
    ServerListModel recommended(ServerListModel::Recommended, m_settings);
    recommended.setServerList(catalogue().mid(0, 1));
    ModelWatcher watcher(&recommended);
    // The Recommended kind refuses expansion with this warning and inserts nothing, whether a
    // single item or all items are asked for.
    QTest::ignoreMessage(QtWarningMsg, "RecomendedServersModel: This model can't be expanded!");
    recommended.expandCurrentItem(QStringLiteral("10.1.0.2"), true);
    recommended.expandAll();

    ServerListModel all(ServerListModel::All, m_settings);
    // On an All model with no list built, the id is not found and only a warning is logged.
    QTest::ignoreMessage(QtWarningMsg, "ServerListModel: Can't find server 'nothing' for expandable operation: 1");
    all.expandCurrentItem(QStringLiteral("nothing"), true);
    // The watcher is attached to the Recommended model; a zero count confirms it saw no row
    // changes.
    QCOMPARE(watcher.inserted.count() + watcher.removed.count(), 0);
}

void TestServerListModel::attrVisible_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QList<bool>>("visible");
    // Rows: Germany, Netherlands, Amsterdam, Rotterdam, Sweden.
    QTest::newRow("empty") << QString() << QList<bool> { true, true, true, true, true };
    // A phrase of blanks only counts as empty, so every row stays visible.
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << QList<bool> { true, true, true, true, true };
    // A matching city shows its own row and its country's row and hides the rest.
    QTest::newRow("city finds its country")
        << QStringLiteral("rotter") << QList<bool> { false, true, false, true, false };
    QTest::newRow("country finds its servers")
        << QStringLiteral("  NETHER ") << QList<bool> { false, true, true, true, false };
    // Berlin is not listed because de stays collapsed, and the Germany row's search field holds no
    // host name, so nothing matches.
    QTest::newRow("host name") << QStringLiteral("de-berlin") << QList<bool> { false, false, false, false, false };
    // Trailing blanks are dropped before matching, so the result is the same as for rotter.
    QTest::newRow("inner blanks collapse")
        << QStringLiteral("Rotterdam  ") << QList<bool> { false, true, false, true, false };
}

void TestServerListModel::attrVisible()
{
    QFETCH(QString, phrase);
    QFETCH(QList<bool>, visible);
    ServerListModel model(ServerListModel::All, m_settings);
    model.createServerList(catalogue(), false);
    // Expanding Netherlands gives the five rows listed in attrVisible_data.
    model.expandCurrentItem(idOfRow(model, 1), true);
    QList<bool> actual;
    for (int row = 0; row < model.rowCount(); ++row)
        actual << model.attrVisible(row, phrase);
    QCOMPARE(actual, visible);
    // Row 5 is one past the last row; it logs a warning and counts as visible. This is checked
    // only for non-blank phrases.
    if (!phrase.trimmed().isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, "ServerListModel: Attr, out of index: 5");
        QVERIFY(model.attrVisible(5, phrase));
    }
}

void TestServerListModel::delegateAttributes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("expandable");
    QTest::addColumn<bool>("favoriteIcon");
    // All tab: Netherlands expanded (rows 1..3); Recent tab: favourites expanded (rows 0..2, recent header 2).
    QTest::newRow("recommended server") << int(ServerListModel::Recommended) << 2 << "Amsterdam" << nlFlag << false
                                        << true;
    QTest::newRow("country entry") << int(ServerListModel::All) << 1 << "Netherlands" << nlFlag << true << false;
    // A server under an expanded country shows no flag of its own, but it is expandable and shows
    // the favourite icon.
    QTest::newRow("server under a country")
        << int(ServerListModel::All) << 2 << "Amsterdam" << QString() << true << true;
    QTest::newRow("favourites header") << int(ServerListModel::Recent) << 0 << "Favorite Servers" << unknownFlag << true
                                       << false;
    QTest::newRow("favourite server") << int(ServerListModel::Recent) << 1 << "Rotterdam" << nlFlag << false << true;
    QTest::newRow("recent header") << int(ServerListModel::Recent) << 2 << "Recent Servers" << unknownFlag << true
                                   << false;
}

void TestServerListModel::delegateAttributes()
{
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(QString, flag);
    QFETCH(bool, expandable);
    QFETCH(bool, favoriteIcon);
    // Rotterdam is stored as a favourite before the model is built, which gives the Recent kind a
    // one-entry favourites section.
    m_settings->storeFavorite(QStringLiteral("10.0.0.2"), true);
    ServerListModel model(ServerListModel::Kind(kind), m_settings);
    ModelWatcher watcher(&model);
    model.createServerList(catalogue(), false);
    // All expands Netherlands at row 1, and Recent expands its favourites header at row 0;
    // Recommended is left as built.
    if (kind != ServerListModel::Recommended)
        model.expandCurrentItem(idOfRow(model, kind == ServerListModel::All ? 1 : 0), true);

    QCOMPARE(model.attrBasicLabelText(row), label);
    QCOMPARE(model.attrCountryFlagSource(row), flag);
    QCOMPARE(model.attrExpandable(row), expandable);
    QCOMPARE(model.attrFavoriteIconVisible(row), favoriteIcon);
    QCOMPARE(model.expandableModel(), kind != ServerListModel::Recommended);
    // ServiceItem is true only for rows of the Recent kind that are not expandable.
    QCOMPARE(model.data(model.index(row), ServerListModel::ServiceItem).toBool(),
        kind == ServerListModel::Recent && !expandable);
}

void TestServerListModel::recentSections()
{
    // Berlin is the only stored recent server.
    m_settings->saveRecentServers(QStringList { QStringLiteral("10.1.0.1") });
    ServerListModel model(ServerListModel::Recent, m_settings);
    ModelWatcher watcher(&model);
    QCOMPARE(model.objectName(), QStringLiteral("RecentServersModel"));
    Servers feed = catalogue();
    feed << Server::makeCountryEntry(QStringLiteral("nl"));
    model.createRecentServerList(feed);
    // The extra nl country entry in the feed is dropped, so allServers equals the plain catalogue.
    QCOMPARE(model.allServers(), catalogue());
    QCOMPARE(column(model, ServerListModel::CountryName),
        QStringList({ QStringLiteral("Favorite Servers"), QStringLiteral("Recent Servers") }));
    // Both rows are section headers; the favourites header is present even though no favourites
    // are stored.
    QCOMPARE(column(model, ServerListModel::ServiceHeader), QStringList({ "true", "true" }));

    watcher.clear();
    // Expanding the recent header at row 1 inserts Berlin at row 2.
    model.expandCurrentItem(idOfRow(model, 1), true);
    QCOMPARE(ModelWatcher::ranges(watcher.inserted), QStringList { QStringLiteral("2-2") });
    QCOMPARE(model.attrBasicLabelText(2), QStringLiteral("Berlin"));

    // The section shows the last three distinct servers.
    const Servers all = catalogue();
    // Appends Amsterdam, Rotterdam, Amsterdam again and Stockholm after the stored Berlin. The
    // repeated Amsterdam neither moves nor appears twice, and Berlin drops out as the oldest. The
    // same three addresses replace the stored list.
    for (int i : { 2, 3, 2, 4 })
        model.appendRecentServer(all.at(i));
    QCOMPARE(column(model, ServerListModel::City).mid(2),
        QStringList({ QStringLiteral("Amsterdam"), QStringLiteral("Rotterdam"), QStringLiteral("Stockholm") }));
    QCOMPARE(m_settings->recentServers(),
        QStringList({ QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.2.0.1") }));

    model.expandCurrentItem(idOfRow(model, 1), false);
    QCOMPARE(model.rowCount(), 2);
    watcher.clear();
    // While the recent section is collapsed, appending a server inserts no visible row.
    model.appendRecentServer(all.at(0));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(watcher.inserted.count(), 0);
}

void TestServerListModel::favoritesSection()
{
    m_settings->storeFavorite(QStringLiteral("10.0.0.2"), true);
    m_settings->saveRecentServers(QStringList { QStringLiteral("10.1.0.1") });
    ServerListModel model(ServerListModel::Recent, m_settings);
    model.createRecentServerList(catalogue());
    model.expandCurrentItem(idOfRow(model, 0), true);
    // Expanding the favourites header at row 0 puts Rotterdam at row 1 and moves the recent header
    // to row 2, which is expanded next.
    model.expandCurrentItem(idOfRow(model, 2), true);
    ModelWatcher watcher(&model);
    // Favourites header, Rotterdam, recent header, Berlin.
    QCOMPARE(column(model, ServerListModel::City), QStringList({ QString(), "Rotterdam", QString(), "Berlin" }));

    model.setFavorite(QStringLiteral("10.1.0.1"), true);
    // Marking Berlin inserts it at row 1, ahead of Rotterdam, and the Favorite role is then true
    // for both Berlin rows.
    QCOMPARE(ModelWatcher::ranges(watcher.inserted), QStringList { QStringLiteral("1-1") });
    QCOMPARE(
        column(model, ServerListModel::City), QStringList({ QString(), "Berlin", "Rotterdam", QString(), "Berlin" }));
    QCOMPARE(column(model, ServerListModel::Favorite), QStringList({ "false", "true", "true", "false", "true" }));

    // Marking it again must not list it twice.
    model.setFavorite(QStringLiteral("10.1.0.1"), true);
    QCOMPARE(model.rowCount(), 5);

    watcher.clear();
    model.setFavorite(QStringLiteral("10.0.0.2"), false);
    // Unmarking Rotterdam removes its row, which is row 2 after Berlin's insertion.
    QCOMPARE(ModelWatcher::ranges(watcher.removed), QStringList { QStringLiteral("2-2") });

    // A server shown only in the recent section stays out of the favourites when unmarked.
    model.setFavorite(QStringLiteral("10.1.0.1"), false);
    watcher.clear();
    model.setFavorite(QStringLiteral("10.1.0.1"), false);
    QCOMPARE(watcher.inserted.count() + watcher.removed.count(), 0);
    // With Berlin unmarked as well, the favourites section is empty, leaving two headers and
    // Berlin under the recent one; a second unmark changes nothing.
    QCOMPARE(column(model, ServerListModel::City), QStringList({ QString(), QString(), "Berlin" }));

    // An unknown address only logs at info level and leaves the rows as they are.
    QTest::ignoreMessage(QtInfoMsg, "RecentServersModel: Can't find server with IP '10.9.9.9'");
    model.setFavorite(QStringLiteral("10.9.9.9"), true);
    QCOMPARE(model.rowCount(), 3);
}

void TestServerListModel::rebuildCollapsesSections()
{
    m_settings->saveRecentServers(QStringList { QStringLiteral("10.1.0.1") });
    ServerListModel model(ServerListModel::Recent, m_settings);
    ModelWatcher watcher(&model);
    model.createRecentServerList(catalogue());
    model.expandCurrentItem(idOfRow(model, 1), true);
    // Rebuilding collapses the expanded recent section back to two header rows; expanding again
    // inserts Berlin at 2-2, so the section is no longer seen as expanded.
    model.createRecentServerList(catalogue());
    QCOMPARE(model.rowCount(), 2);

    watcher.clear();
    model.expandCurrentItem(idOfRow(model, 1), true);
    QCOMPARE(ModelWatcher::ranges(watcher.inserted), QStringList { QStringLiteral("2-2") });
}

void TestServerListModel::pickCountry()
{
    ServerListModel model(ServerListModel::All, m_settings);
    model.createServerList(catalogue(), false);
    QSignalSpy search(&model, &ServerListModel::searchCountry);
    QSignalSpy serverIp(&model, &ServerListModel::serverIpChanged);

    // Picking a country row emits searchCountry with its code and flag instead of selecting a
    // server. The current id becomes searchMarker, the text becomes Search, and there is no
    // address.
    model.updateCurrentServer(idOfRow(model, 1));
    QCOMPARE(search.count(), 1);
    QCOMPARE(search.first(), QVariantList({ QStringLiteral("nl"), nlFlag }));
    QCOMPARE(model.currentId(), ServerListModel::searchMarker);
    QCOMPARE(model.locationText(), QStringLiteral("Search"));
    QCOMPARE(model.serverIp(), QString());

    // A stored code finds its country entry whatever its case.
    model.updateCurrentServer(QStringLiteral("NL"));
    QCOMPARE(search.count(), 2);
    QCOMPARE(search.last().first().toString(), QStringLiteral("nl"));

    // A code with no country entry emits nothing and leaves the address unchanged.
    model.updateCurrentServer(QStringLiteral("fr"));
    QCOMPARE(search.count(), 2);
    QCOMPARE(serverIp.count(), 0);
}

void TestServerListModel::pickServer()
{
    ServerListModel all(ServerListModel::All, m_settings);
    ServerListModel recent(ServerListModel::Recent, m_settings);
    all.createServerList(catalogue(), false);
    recent.createRecentServerList(catalogue());
    // A model with no chosen server shows Not selected.
    QCOMPARE(recent.locationText(), QStringLiteral("Not selected"));

    // Aachen is selected before the spies exist, so they record only the later change to
    // Amsterdam, which switches both country and server.
    all.updateCurrentServer(QStringLiteral("10.1.0.2"));
    QSignalSpy serverIp(&all, &ServerListModel::serverIpChanged);
    QSignalSpy text(&all, &ServerListModel::locationTextChanged);
    QSignalSpy image(&all, &ServerListModel::locationImageSourceChanged);
    all.expandCurrentItem(idOfRow(all, 1), true);
    all.updateCurrentServer(QStringLiteral("10.0.0.1"));
    QCOMPARE(serverIp.count(), 1);
    QCOMPARE(serverIp.first().first().toString(), QStringLiteral("10.0.0.1"));
    QCOMPARE(text.count(), 1);
    // The location text is the code and city joined by a comma and a space.
    QCOMPARE(text.first().first().toString(), QStringLiteral("nl, Amsterdam"));
    QCOMPARE(image.count(), 1);
    QCOMPARE(image.first().first().toString(), nlFlag);
    QCOMPARE(all.currentId(), QStringLiteral("10.0.0.1"));

    // Same server, other tab: already announced.
    QSignalSpy recentIp(&recent, &ServerListModel::serverIpChanged);
    QSignalSpy recentText(&recent, &ServerListModel::locationTextChanged);
    // recent emits nothing here, yet still reports the address chosen through all.
    recent.updateCurrentServer(QStringLiteral("10.0.0.1"));
    QCOMPARE(recentIp.count() + recentText.count(), 0);
    QCOMPARE(recent.serverIp(), QStringLiteral("10.0.0.1"));

    // Another server of the same country: only the address and the text change.
    recent.updateCurrentServer(QStringLiteral("nl-rotterdam.example.net"));
    QCOMPARE(recentIp.count(), 1);
    QCOMPARE(recentIp.first().first().toString(), QStringLiteral("10.0.0.2"));
    QCOMPARE(recentText.count(), 1);
    // The flag spy watches all, and its count stays at one.
    QCOMPARE(image.count(), 1);

    // Without notify the choice changes silently.
    all.updateCurrentServer(QStringLiteral("10.2.0.1"), false);
    QCOMPARE(all.serverIp(), QStringLiteral("10.2.0.1"));
    QCOMPARE(serverIp.count(), 1);
}

void TestServerListModel::storedIndexSelectsServer()
{
    // A stored id of 3 is read as a list index: catalogue row 3 is Rotterdam at 10.0.0.2.
    m_settings->saveCurrentServerId(QStringLiteral("3"));
    ServerListModel model(ServerListModel::Recommended, m_settings);
    QSignalSpy serverIp(&model, &ServerListModel::serverIpChanged);
    model.setServerList(catalogue());
    QCOMPARE(model.currentId(), QStringLiteral("10.0.0.2"));
    QCOMPARE(model.serverIp(), QStringLiteral("10.0.0.2"));

    // Index 4 is the last catalogue row, Stockholm.
    model.updateCurrentServer(QStringLiteral("4"));
    QCOMPARE(model.serverIp(), QStringLiteral("10.2.0.1"));
    // At the size of the list it is no index but a name that no server has.
    model.updateCurrentServer(QStringLiteral("5"));
    QCOMPARE(model.currentId(), QStringLiteral("5"));
    QCOMPARE(model.serverIp(), QString());
}

void TestServerListModel::storedServerIsAnnouncedOnBuild()
{
    ServerListModel other(ServerListModel::Recommended, m_settings);
    other.setServerList(catalogue());
    other.updateCurrentServer(QStringLiteral("10.2.0.1"));

    // The other tab has announced it already; the full list still tells the window once.
    m_settings->saveCurrentServerId(QStringLiteral("10.2.0.1"));
    ServerListModel model(ServerListModel::All, m_settings);
    QSignalSpy serverIp(&model, &ServerListModel::serverIpChanged);
    // The build is expected to log the forced emit and the missing flag resource for se.
    QTest::ignoreMessage(QtInfoMsg, "ServerListModel: Force emit notification: 10.2.0.1");
    QTest::ignoreMessage(QtWarningMsg, "Utils: Resource for country 'se' does not exist");
    model.createServerList(catalogue());
    QCOMPARE(serverIp.count(), 1);
    QCOMPARE(serverIp.first().first().toString(), QStringLiteral("10.2.0.1"));
    // After the build the text shows se, Stockholm.
    QCOMPARE(model.locationText(), QStringLiteral("se, Stockholm"));
}

void TestServerListModel::emptyList()
{
    ServerListModel model(ServerListModel::All, m_settings);
    ModelWatcher watcher(&model);
    QSignalSpy isEmpty(&model, &ServerListModel::isEmptyChanged);
    // An empty feed inserts nothing and emits isEmptyChanged once with false; there is no
    // selection, so the text is Not selected and there is no image.
    model.createServerList(Servers());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(isEmpty.count(), 1);
    QCOMPARE(isEmpty.first().first().toBool(), false);
    QVERIFY(!model.isEmpty());
    QCOMPARE(watcher.inserted.count(), 0);
    QCOMPARE(model.locationText(), QStringLiteral("Not selected"));
    QCOMPARE(model.locationImageSource(), QString());
}

void TestServerListModel::flagImageSource_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("warning");
    QTest::newRow("known") << "nl" << nlFlag << false;
    // The code is matched regardless of case, so NL gives the same flag as nl.
    QTest::newRow("upper case") << "NL" << nlFlag << false;
    QTest::newRow("empty") << QString() << unknownFlag << false;
    // The section marker codes map to the unknown flag without any warning.
    QTest::newRow("favourites marker") << "*1" << unknownFlag << false;
    QTest::newRow("recent marker") << "*2" << unknownFlag << false;
    // se has no flag resource, so it warns and falls back to the unknown flag.
    QTest::newRow("no image") << "se" << unknownFlag << true;
}

void TestServerListModel::flagImageSource()
{
    QFETCH(QString, code);
    QFETCH(QString, url);
    QFETCH(bool, warning);
    // The expected warning is registered before the call that logs it.
    if (warning)
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Utils: Resource for country '%1' does not exist").arg(code)));
    QCOMPARE(ServerListModel::flagImageSource(code), url);
}

void TestServerListModel::recommendedModel()
{
    ServerListModel model(ServerListModel::Recommended, m_settings);
    ModelWatcher watcher(&model);
    // The objectName is compared exactly as the model spells it.
    QCOMPARE(model.objectName(), QStringLiteral("RecomendedServersModel"));
    model.setServerList(catalogue().mid(0, 3));
    QCOMPARE(ModelWatcher::ranges(watcher.inserted), QStringList { QStringLiteral("0-2") });
    QCOMPARE(column(model, ServerListModel::CountryServer), QStringList({ "true", "true", "true" }));
    // A second setServerList removes all three old rows in one 0-2 removal before the two new ones
    // are listed.
    model.setServerList(catalogue().mid(2, 2));
    QCOMPARE(ModelWatcher::ranges(watcher.removed), QStringList { QStringLiteral("0-2") });
    QCOMPARE(column(model, ServerListModel::City), QStringList({ "Amsterdam", "Rotterdam" }));
}

void TestServerListModel::recommendedServers_data()
{
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one per country, completion order") << QStringList { "10.0.0.2:12", "10.0.0.1:8", "10.2.0.1:30",
        "10.1.0.1:100000" } << QStringList { "10.0.0.2", "10.2.0.1", "10.1.0.1" };
    QTest::newRow("unknown addresses skipped")
        << QStringList { "10.9.9.9:1", "", "10.1.0.2:5" } << QStringList { "10.1.0.2" };
    QStringList many;
    QStringList firstEight;
    // Ten results for ten distinct countries; the expected list keeps only the first maxCount of
    // them, eight according to the row names.
    for (int i = 0; i < 10; ++i) {
        many << QStringLiteral("10.5.0.%1:%2").arg(i).arg(i);
        if (i < RecommendedServers::maxCount)
            firstEight << QStringLiteral("10.5.0.%1").arg(i);
    }
    QTest::newRow("at most eight") << many << firstEight;
    QTest::newRow("exactly eight") << QStringList(many.mid(0, 8)) << firstEight;
    QTest::newRow("seven") << QStringList(many.mid(0, 7)) << QStringList(firstEight.mid(0, 7));
}

void TestServerListModel::recommendedServers()
{
    QFETCH(QStringList, results);
    QFETCH(QStringList, expected);
    Servers servers = catalogue();
    for (int i = 0; i < 10; ++i)
        servers << makeServer(QStringLiteral("c%1").arg(i), QStringLiteral("City"), QStringLiteral("10.5.0.%1").arg(i));
    QStringList chosen;
    for (const Server &server : RecommendedServers::fromPingResults(servers, results))
        chosen << server.ip;
    QCOMPARE(chosen, expected);
}

QTEST_MAIN(TestServerListModel)
#include "tst_serverlistmodel.moc"
