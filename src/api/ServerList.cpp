/*
 * Helpers over server lists: lookups by address, name or country, favourite marking, and the
 * grouping that orders the parsed feed. Country codes are matched case-insensitively; addresses
 * and names are matched exactly.
 */
#include "api/ServerList.h"

#include "api/CountryNames.h"
#include "common/Utils.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace {

// Each kind of favourite text is tested against its own field. A two-character text can match only
// a country entry's code, an IPv4 text only an address, and a host name only a name.
bool designates(const Server &server, const QString &favorite)
{
    if (server.countryServer && ServerList::isCountryCode(favorite) && favorite == server.country)
        return true;
    if (Utils::isIpv4Address(favorite) && favorite == server.ip)
        return true;
    return ServerList::isHostName(favorite) && favorite == server.name;
}

} // namespace

namespace ServerList {

QStringList countryCodes(const Servers &list)
{
    // Lower-casing comes before removing duplicates, so "DE" and "de" give one code "de".
    QStringList codes;
    for (const Server &server : list)
        codes << server.country.toLower();
    codes.removeDuplicates();
    std::sort(codes.begin(), codes.end());
    return codes;
}

QStringList countryNames(const Servers &list)
{
    // Duplicates are removed on the raw texts, so differently cased codes each yield a name. Names
    // are sorted by code units, not by locale.
    QStringList countries;
    for (const Server &server : list)
        countries << server.country;
    countries.removeDuplicates();
    QStringList names;
    for (const QString &country : qAsConst(countries))
        names << CountryNames::countryName(country);
    std::sort(names.begin(), names.end());
    return names;
}

// Case-insensitive; the input order is kept.
Servers serversOfCountry(const Servers &list, const QString &code)
{
    const QString wanted = code.toLower();
    Servers result;
    for (const Server &server : list) {
        if (server.country.toLower() == wanted)
            result << server;
    }
    return result;
}

Server serverByIp(const Servers &list, const QString &ip)
{
    for (const Server &server : list) {
        if (server.ip == ip)
            return server;
    }
    return Server();
}

QString ipForName(const Servers &list, const QString &name)
{
    for (const Server &server : list) {
        if (server.name == name)
            return server.ip;
    }
    return name;
}

// Non-IPv4 text and unknown addresses are returned unchanged; a known address gives that server's
// name.
QString displayNameForIp(const Servers &list, const QString &text)
{
    if (!Utils::isIpv4Address(text))
        return text;
    const Server server = serverByIp(list, text);
    return server.isValid() ? server.name : text;
}

QStringList ipList(const Servers &list)
{
    QStringList ips;
    for (const Server &server : list)
        ips << server.ip;
    return ips;
}

// Sets the flag on every server with the address; non-IPv4 text changes nothing.
void setFavoriteByIp(Servers &list, const QString &ip, bool value)
{
    if (!Utils::isIpv4Address(ip))
        return;
    for (Server &server : list) {
        if (server.ip == ip)
            server.favorite = value;
    }
}

// Every flag is rewritten, so servers no longer named lose the mark, and an empty favourites list
// clears all marks.
void markFavorites(Servers &list, const QStringList &favorites)
{
    for (Server &server : list) {
        server.favorite = std::any_of(favorites.cbegin(), favorites.cend(),
            [&server](const QString &favorite) { return designates(server, favorite); });
    }
}

// Example: "DE Munich", "at Vienna" and "DE Berlin" become "at Vienna", "DE Berlin", "DE Munich".
// std::sort is not stable, so servers in the same city may change order.
Servers groupAndSort(const Servers &list)
{
    Servers result;
    const QStringList codes = countryCodes(list);
    for (const QString &code : codes) {
        Servers group = serversOfCountry(list, code);
        std::sort(group.begin(), group.end(), [](const Server &a, const Server &b) { return a.city < b.city; });
        result << group;
    }
    return result;
}

bool isCountryCode(const QString &text)
{
    // Length alone decides, so any two characters count as a code.
    return text.size() == 2;
}

bool isHostName(const QString &text)
{
    // An empty host leaves a valid (empty-authority) URL, yet names no host.
    if (text.isEmpty())
        return false;
    QUrl url;
    url.setHost(text, QUrl::DecodedMode);
    // Two-character texts are excluded so that country codes are never taken as host names.
    return url.isValid() && text.size() != 2;
}

bool isUuid(const QString &text)
{
    return !QUuid::fromString(text).isNull();
}

QString locationLogText(const QString &ip, const QString &place, bool vpn)
{
    return QStringLiteral("%1location in '%2' (%3)").arg(vpn ? QStringLiteral("VPN ") : QString(), place, ip);
}

} // namespace ServerList
