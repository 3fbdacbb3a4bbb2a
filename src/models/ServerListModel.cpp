/*
 * Builds and edits the flat rows of one server-list tab and tracks its chosen location.
 * createServerList marks favourites, keeps the full catalogue in m_allServers and fills m_rows
 * with root entries: one per country for All, two section headers for Recent, the servers
 * themselves for Recommended. expandCurrentItem inserts a root's servers right below it or removes
 * them again, and the insert and remove helpers wrap each change in Qt's begin and end calls.
 * updateCurrentServer resolves an id, address, index or country into m_currentId, and
 * announceCurrent emits only what differs from the state last announced by any instance.
 */
#include "models/ServerListModel.h"

#include "api/CountryNames.h"
#include "api/ServerList.h"
#include "common/Log.h"
#include "common/Settings.h"
#include "common/Utils.h"

#include <QFile>

// chooseCountry stores this in m_currentId, and locationText then reports "Search" instead of
// describing a server.
const QString ServerListModel::searchMarker = QStringLiteral("<search>");

namespace {

const QString unknownFlag = QStringLiteral("qrc:/resources/icons/flags/unknown.png");

// The location last announced by any of the tabs, so that picking the same place in another tab is silent.
struct AnnouncedLocation {
    QString text;
    QString imageSource;
    QString ip;
};

AnnouncedLocation &lastAnnounced()
{
    static AnnouncedLocation announced;
    return announced;
}

// Only ASCII digits count, and empty text does not: "12" passes while "-1" and "1a" fail, so
// chooseServer never sees a negative index.
bool isDecimalNumber(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Comparison ignores case, so "DE" and "de" are the same country.
bool sameCountry(const Server &a, const Server &b)
{
    return a.country.toLower() == b.country.toLower();
}

QString objectNameOf(ServerListModel::Kind kind)
{
    switch (kind) {
    case ServerListModel::Recommended:
        return QStringLiteral("RecomendedServersModel");
    case ServerListModel::Recent:
        return QStringLiteral("RecentServersModel");
    case ServerListModel::All:
        break;
    }
    return QStringLiteral("ServerListModel");
}

} // namespace

ServerListModel::ServerListModel(Kind kind, Settings *settings, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
    , m_settings(settings)
{
    setObjectName(objectNameOf(kind));
}

// Example: "DE" becomes ":/resources/icons/flags/de.png"; if that resource exists the result is
// that path with a "qrc" prefix, otherwise a warning is logged and the unknown flag is returned.
QString ServerListModel::flagImageSource(const QString &code)
{
    if (code.isEmpty() || code == Server::favoritesMarker || code == Server::recentMarker)
        return unknownFlag;
    const QString path = QStringLiteral(":/resources/icons/flags/%1.png").arg(code.toLower());
    if (QFile::exists(path))
        return QStringLiteral("qrc") + path;
    Log::warning(QStringLiteral("Utils")) << QStringLiteral("Resource for country '%1' does not exist").arg(code);
    return unknownFlag;
}

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    // An invalid QModelIndex has row -1, so it gets the text "0" here; only valid indexes past the
    // end reach the empty result below.
    if (index.row() < 0)
        return QStringLiteral("0");
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Server &row = m_rows.at(index.row());
    switch (role) {
    case Id:
        return row.id;
    case CountryServer:
        return m_recommendedMode || row.countryServer;
    case Country:
        return row.country.toLower();
    case CountryName:
        return row.label();
    case City:
        return row.city;
    case Name:
        return row.name;
    case Favorite:
        return row.favorite;
    case ServiceHeader:
        return row.serviceHeader;
    case ServiceItem:
        return isServiceItem(row);
    case CountryFlagSource:
        return flagImageSource(row.country);
    case SearchField:
        // Label, city, name and address are joined by colons and lower-cased into one searchable
        // text, such as "germany:berlin:de-1:" followed by the address.
        return QStringLiteral("%1:%2:%3:%4").arg(row.label(), row.city, row.name, row.ip).toLower();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return { { Id, "Id" }, { CountryServer, "CountryServer" }, { Country, "Country" }, { CountryName, "CountryName" },
        { City, "City" }, { Name, "Name" }, { Favorite, "Favorite" }, { ServiceHeader, "ServiceHeader" },
        { ServiceItem, "ServiceItem" }, { CountryFlagSource, "CountryFlagSource" }, { SearchField, "SearchField" } };
}

QString ServerListModel::locationText() const
{
    if (m_currentId == searchMarker)
        return tr("Search");
    const Server current = currentServer();
    return current.isValid() ? current.describe() : tr("Not selected");
}

QString ServerListModel::locationImageSource() const
{
    const Server current = currentServer();
    return current.isValid() ? flagImageSource(current.country) : QString();
}

QString ServerListModel::serverIp() const
{
    return currentServer().ip;
}

bool ServerListModel::isRowIndex(int index) const
{
    if (index >= 0 && index < m_rows.size())
        return true;
    Log::warning(this) << QStringLiteral("Attr, out of index: %1").arg(index);
    return false;
}

QString ServerListModel::attrBasicLabelText(int indexOfThisDelegate) const
{
    if (!isRowIndex(indexOfThisDelegate))
        return QString();
    const Server &row = m_rows.at(indexOfThisDelegate);
    // Outside the Recommended tab, country and header rows show their label; every other row shows
    // its city.
    return m_kind != Recommended && row.countryServer ? row.label() : row.city;
}

QString ServerListModel::attrCountryFlagSource(int indexOfThisDelegate) const
{
    if (!isRowIndex(indexOfThisDelegate))
        return QString();
    const Server &row = m_rows.at(indexOfThisDelegate);
    // Every Recommended row, every Recent row that is not a service header, and every country
    // entry gets a flag; all other rows get an empty source.
    if (m_kind == Recommended || isServiceItem(row) || row.countryServer)
        return flagImageSource(row.country);
    return QString();
}

bool ServerListModel::attrExpandable(int indexOfThisDelegate) const
{
    if (!isRowIndex(indexOfThisDelegate))
        return false;
    // False throughout the Recommended tab; true for every row of the All tab; in the Recent tab,
    // true only for rows flagged as service headers.
    return m_kind != Recommended && !isServiceItem(m_rows.at(indexOfThisDelegate));
}

bool ServerListModel::attrFavoriteIconVisible(int indexOfThisDelegate) const
{
    if (!isRowIndex(indexOfThisDelegate))
        return false;
    return m_kind == Recommended || !m_rows.at(indexOfThisDelegate).countryServer;
}

bool ServerListModel::attrVisible(int indexOfThisDelegate, QString searchPhrase) const
{
    // simplified() trims and collapses inner whitespace, so a phrase made only of spaces shows
    // every row.
    searchPhrase = searchPhrase.simplified();
    if (searchPhrase.isEmpty() || !isRowIndex(indexOfThisDelegate))
        return true;
    const Server &row = m_rows.at(indexOfThisDelegate);
    if (m_kind != All && row.serviceHeader)
        return true;
    // A country entry of the All tab stays visible when any displayed row of its country matches,
    // itself included; servers of a collapsed country are not in m_rows and so do not count.
    if (m_kind == All && row.countryServer) {
        return std::any_of(m_rows.cbegin(), m_rows.cend(),
            [&](const Server &other) { return sameCountry(other, row) && other.matchesPhrase(searchPhrase); });
    }
    return row.matchesPhrase(searchPhrase);
}

void ServerListModel::collapseAll()
{
    if (m_kind == Recommended)
        return;
    // Iterates the root snapshot rather than m_rows, because each call inserts or removes rows in
    // m_rows.
    for (const Server &entry : qAsConst(m_rootRows))
        expandCurrentItem(entry.id, false);
}

void ServerListModel::expandAll()
{
    if (m_kind == Recommended)
        return;
    for (const Server &entry : qAsConst(m_rootRows))
        expandCurrentItem(entry.id, true);
}

void ServerListModel::expandCurrentItem(const QString &serverId, bool expand)
{
    if (m_kind == Recommended) {
        Log::warning(this) << "This model can't be expanded!";
        return;
    }
    const int row = rowOfId(serverId);
    if (row < 0) {
        Log::warning(this)
            << QStringLiteral("Can't find server '%1' for expandable operation: %2").arg(serverId).arg(expand ? 1 : 0);
        return;
    }
    const Server entry = m_rows.at(row);
    const bool favoritesHeader = entry.countryServer && entry.country == Server::favoritesMarker;
    const bool recentHeader = entry.countryServer && entry.country == Server::recentMarker;
    if (m_kind == Recent) {
        if ((favoritesHeader && expand == m_favoritesExpanded) || (recentHeader && expand == m_recentExpanded))
            return;
    } else {
        // Counts the entry plus any expanded servers of its country: 1 means collapsed, 2 or more
        // means expanded. A collapsed country with three servers counts 1; expanding inserts
        // three, so it counts 4 and a second expand returns here.
        const auto shown = std::count_if(
            m_rows.cbegin(), m_rows.cend(), [&](const Server &other) { return sameCountry(other, entry); });
        if ((expand && shown >= 2) || (!expand && shown == 1))
            return;
    }

    Servers children;
    if (favoritesHeader) {
        std::copy_if(m_allServers.cbegin(), m_allServers.cend(), std::back_inserter(children),
            [](const Server &server) { return server.favorite; });
        m_favoritesExpanded = expand;
    } else if (recentHeader) {
        children = m_settings->loadRecentServers(m_allServers);
        m_recentExpanded = expand;
    } else {
        // Children are rebuilt from m_allServers on every call, so collapsing removes as many rows
        // as expanding inserted while that list is unchanged.
        children = ServerList::serversOfCountry(m_allServers, entry.country);
    }
    if (children.isEmpty()) {
        Log::info(this) << QStringLiteral("Can't find servers for expandable operation, list is empty for server '%1'")
                               .arg(serverId);
        return;
    }

    if (expand)
        insertRowsAt(row + 1, children);
    else
        removeRowsAfter(row, children.size());
    allDataChanged();
    emit expandableStateChanged(serverId, expand);
}

void ServerListModel::setFavorite(const QString &serverId, bool set)
{
    ServerList::setFavoriteByIp(m_allServers, serverId, set);
    ServerList::setFavoriteByIp(m_rows, serverId, set);
    allDataChanged();
    // Only the Recent tab's expanded favourites section holds rows that must be added or removed.
    if (m_kind != Recent || !m_favoritesExpanded)
        return;

    const int favoritesRow = headerRow(Server::favoritesMarker);
    if (favoritesRow < 0)
        return;
    const int row = rowOfId(serverId);
    // The section lies between the favourites header and the recent header; if no recent header is
    // found, headerRow gives -1 and no row counts as inside.
    const bool inSection = row > favoritesRow && row < headerRow(Server::recentMarker);
    // The section shows each favourite once: removing what is not there or adding what is would corrupt it.
    if (set == inSection)
        return;
    if (!set) {
        // Removing one row after row - 1 removes exactly the given row.
        removeRowsAfter(row - 1, 1);
        return;
    }
    const Server server = ServerList::serverByIp(m_allServers, serverId);
    if (server.isValid())
        insertRowsAt(favoritesRow + 1, { server });
    else
        Log::info(this) << QStringLiteral("Can't find server with IP '%1'").arg(serverId);
}

void ServerListModel::updateCurrentServer(const QString &serverId, bool notify)
{
    if (serverId.isEmpty())
        return;
    QString key = serverId;
    if (Utils::isIpv4Address(key))
        key = ServerList::displayNameForIp(m_rows, key);
    // UUIDs and country codes choose a whole country; any other key names a single server.
    if (ServerList::isUuid(key) || ServerList::isCountryCode(key))
        chooseCountry(key);
    else
        chooseServer(key, notify);
}

void ServerListModel::createServerList(const Servers &serverList, bool notyfy)
{
    const QStringList favorites = m_settings->favorites();
    Servers items = serverList;
    ServerList::markFavorites(items, favorites);
    m_allServers = items;
    if (m_kind == All) {
        items.clear();
        const QStringList names = ServerList::countryNames(m_allServers);
        for (const QString &name : names)
            items << Server::makeCountryEntry(CountryNames::countryCodeForName(name));
    } else if (m_kind == Recent) {
        items = { Server::makeCountryEntry(Server::favoritesMarker, tr("Favorite Servers")),
            Server::makeCountryEntry(Server::recentMarker, tr("Recent Servers")) };
    }
    if (m_kind != Recommended)
        ServerList::markFavorites(items, favorites);

    removeAllRows();
    // The new rows start collapsed.
    m_favoritesExpanded = false;
    m_recentExpanded = false;
    insertRowsAt(0, items);
    // This must run after the insert, because resolving the stored id looks up rows in m_rows.
    updateCurrentServer(m_settings->currentServerId(), notyfy);
    emit isEmptyChanged(!m_rows.isEmpty());

    const QString storedId = m_settings->currentServerId();
    // If this All tab has never emitted a server address and the stored id is not a country, the
    // stored id is sent anyway. This covers the case where announceCurrent found the same address
    // already announced by another tab.
    if (m_kind == All && !m_currentNotified && !storedId.isEmpty() && !CountryNames::isKnownCountry(storedId)) {
        Log::info(this) << QStringLiteral("Force emit notification: %1").arg(storedId);
        emit serverIpChanged(storedId);
    }
    // This snapshot of the root rows is taken before any expansion; collapseAll and expandAll walk
    // it.
    m_rootRows = m_rows;
}

void ServerListModel::createRecentServerList(const Servers &serverList)
{
    if (m_kind != Recent)
        return;
    Servers servers;
    std::copy_if(serverList.cbegin(), serverList.cend(), std::back_inserter(servers),
        [](const Server &server) { return !server.countryServer; });
    createServerList(servers, true);
}

void ServerListModel::setServerList(const Servers &serverList)
{
    // The flag is never cleared, so from here on data() reports every row as a country entry.
    m_recommendedMode = true;
    removeAllRows();
    createServerList(serverList, true);
}

void ServerListModel::appendRecentServer(const Server &server)
{
    if (m_kind != Recent)
        return;
    Servers recent = m_settings->loadRecentServers(m_allServers);
    recent << server;
    m_settings->saveRecentServers(recent);
    refreshRecentSection(m_recentExpanded);
}

int ServerListModel::rowOfId(const QString &id) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Server &row) { return row.id == id; });
    return found == m_rows.cend() ? -1 : static_cast<int>(found - m_rows.cbegin());
}

int ServerListModel::headerRow(const QString &marker) const
{
    const auto found = std::find_if(
        m_rows.cbegin(), m_rows.cend(), [&](const Server &row) { return row.countryServer && row.country == marker; });
    return found == m_rows.cend() ? -1 : static_cast<int>(found - m_rows.cbegin());
}

Server ServerListModel::currentServer() const
{
    if (m_currentId.isEmpty())
        return Server();
    // Displayed rows are searched by id first, then the whole catalogue by id or name; no match
    // gives a default Server.
    for (const Server &row : m_rows) {
        if (row.id == m_currentId)
            return row;
    }
    for (const Server &server : m_allServers) {
        if (server.id == m_currentId || server.name == m_currentId)
            return server;
    }
    return Server();
}

void ServerListModel::removeAllRows()
{
    // An empty list is skipped, because beginRemoveRows with 0 and -1 would announce an invalid
    // range.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}

void ServerListModel::insertRowsAt(int row, const Servers &servers)
{
    if (servers.isEmpty())
        return;
    beginInsertRows(QModelIndex(), row, row + servers.size() - 1);
    for (int i = 0; i < servers.size(); ++i)
        m_rows.insert(row + i, servers.at(i));
    endInsertRows();
}

void ServerListModel::removeRowsAfter(int row, int count)
{
    // Clamps the count to the rows that exist after row: with 10 rows, row 7 and count 5 leave a
    // count of 2, which removes rows 8 and 9.
    count = std::min(count, m_rows.size() - row - 1);
    if (count <= 0)
        return;
    beginRemoveRows(QModelIndex(), row + 1, row + count);
    m_rows.remove(row + 1, count);
    endRemoveRows();
}

void ServerListModel::allDataChanged()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(m_rows.size() - 1));
}

void ServerListModel::refreshRecentSection(bool expanded)
{
    m_recentExpanded = expanded;
    const Servers recent = m_settings->loadRecentServers(m_allServers);
    const int header = headerRow(Server::recentMarker);
    if (header < 0) {
        Log::info(this) << "Can't find parent item!";
    } else if (expanded) {
        // When expanded, everything after the recent header is replaced, which relies on the
        // recent section being the last one. With the header at 5 of 8 rows, rows 6 and 7 go
        // before the fresh list is inserted.
        removeRowsAfter(header, m_rows.size() - header - 1);
        insertRowsAt(header + 1, recent);
    }
    allDataChanged();
}

void ServerListModel::chooseCountry(const QString &key)
{
    int row = rowOfId(key);
    // A country code not found as an id is matched against row countries ignoring case, so "de"
    // finds the "DE" entry.
    if (row < 0 && ServerList::isCountryCode(key)) {
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
            [&](const Server &server) { return server.country.toLower() == key.toLower(); });
        row = found == m_rows.cend() ? -1 : static_cast<int>(found - m_rows.cbegin());
    }
    if (row < 0)
        return;
    const QString country = m_rows.at(row).country;
    m_currentId = searchMarker;
    emit searchCountry(country, flagImageSource(country));
}

void ServerListModel::chooseServer(QString key, bool notify)
{
    // Digits alone are an index into the full list.
    if (isDecimalNumber(key)) {
        bool ok = false;
        const int index = key.toInt(&ok);
        // Example: "3" with ten servers becomes the address of the fourth server; an index past
        // the end leaves the digits as they are.
        if (ok && index < m_allServers.size())
            key = m_allServers.at(index).ip;
    }
    if (Utils::isIpv4Address(key)) {
        m_currentId = key;
    } else if (m_rows.isEmpty()) {
        return;
    } else {
        m_currentId = ServerList::isHostName(key) ? ServerList::ipForName(m_rows, key) : m_rows.first().id;
    }
    if (notify && !serverIp().isEmpty())
        announceCurrent();
}

void ServerListModel::announceCurrent()
{
    // Each of the three values is compared with the process-wide last one and emitted only when it
    // differs.
    AnnouncedLocation &last = lastAnnounced();
    const QString text = locationText();
    if (text != last.text) {
        last.text = text;
        emit locationTextChanged(text);
    }
    const QString imageSource = locationImageSource();
    if (imageSource != last.imageSource) {
        last.imageSource = imageSource;
        emit locationImageSourceChanged(imageSource);
    }
    const QString ip = serverIp();
    if (ip != last.ip) {
        last.ip = ip;
        emit serverIpChanged(ip);
        // This flag is set only here, so the forced emit in createServerList stops once this tab
        // has sent an address.
        m_currentNotified = true;
    }
}
