#pragma once

#include "api/Server.h"

#include <QStringList>

// Searching, grouping and marking lists of servers, and the classifiers of the texts that name them.
namespace ServerList {

// Lower-cased, distinct, sorted.
QStringList countryCodes(const Servers &list);
// Country names of the distinct country texts, sorted.
QStringList countryNames(const Servers &list);
Servers serversOfCountry(const Servers &list, const QString &code);
// A default Server when none matches.
Server serverByIp(const Servers &list, const QString &ip);
// The name itself when no server has it.
QString ipForName(const Servers &list, const QString &name);
QString displayNameForIp(const Servers &list, const QString &text);
QStringList ipList(const Servers &list);
void setFavoriteByIp(Servers &list, const QString &ip, bool value);
// A favourite text designates a country entry by code, a server by address or by host name.
void markFavorites(Servers &list, const QStringList &favorites);
// One group per country code in code order, each sorted by city.
Servers groupAndSort(const Servers &list);

bool isCountryCode(const QString &text);
bool isHostName(const QString &text);
bool isUuid(const QString &text);

QString locationLogText(const QString &ip, const QString &place, bool vpn);

} // namespace ServerList
