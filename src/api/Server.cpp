/*
 * Builds and compares catalogue entries. Country entries and headers are made with a fresh UUID
 * id, and the text helpers pick a name, country or city according to the entry's kind.
 */
#include "api/Server.h"

#include "api/CountryNames.h"

#include <QUuid>

const QString Server::favoritesMarker = QStringLiteral("*1");
const QString Server::recentMarker = QStringLiteral("*2");

Server Server::makeCountryEntry(const QString &country, const QString &title)
{
    Server entry;
    entry.country = country;
    entry.countryServer = true;
    // A fresh UUID keeps two entries of the same country unequal under operator==.
    entry.id = QUuid::createUuid().toString();
    if (!title.isEmpty()) {
        entry.name = title;
        entry.serviceHeader = true;
    }
    return entry;
}

QString Server::label() const
{
    // Headers show their title; other entries show the country name looked up from the code.
    return serviceHeader ? name : CountryNames::countryName(country);
}

QString Server::describe() const
{
    return QStringLiteral("%1, %2").arg(country, city);
}

QString Server::displayText() const
{
    return countryServer ? country : describe();
}

// Case-insensitive substring match on label, city and name; an empty phrase matches every entry.
bool Server::matchesPhrase(const QString &phrase) const
{
    const QString wanted = phrase.toLower();
    return label().toLower().contains(wanted) || city.toLower().contains(wanted) || name.toLower().contains(wanted);
}

// A default Server is invalid, which serverByIp uses as its "not found" result.
bool Server::isValid() const
{
    if (countryServer)
        return !country.isEmpty() || !id.isEmpty();
    return !city.isEmpty() || !country.isEmpty() || !ip.isEmpty() || !name.isEmpty() || capacity != 0 || !id.isEmpty();
}

// Load is left out, so entries differing only in load count as equal.
bool Server::operator==(const Server &other) const
{
    return city == other.city && country == other.country && ip == other.ip && name == other.name && id == other.id
        && capacity == other.capacity && countryServer == other.countryServer && favorite == other.favorite
        && serviceHeader == other.serviceHeader;
}
