/*
 * Walks the ping results in order and keeps the first catalogue server of each country, stopping
 * once maxCount servers are chosen.
 */
#include "models/RecommendedServers.h"

#include "api/ServerList.h"

#include <QSet>

namespace RecommendedServers {

Servers fromPingResults(const Servers &catalogue, const QStringList &results)
{
    Servers chosen;
    QSet<QString> countries;
    for (const QString &result : results) {
        if (chosen.size() >= maxCount)
            break;
        // Only the text before the first colon, the address, is used for the catalogue lookup.
        const Server server = ServerList::serverByIp(catalogue, result.section(QLatin1Char(':'), 0, 0));
        if (!server.isValid() || countries.contains(server.country))
            continue;
        countries.insert(server.country);
        chosen << server;
    }
    return chosen;
}

} // namespace RecommendedServers
