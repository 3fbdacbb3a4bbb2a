/*
 * Turns tool and file text into DNS data: upper-cased adapter GUIDs from a wmic listing, and
 * nameserver addresses from resolver configuration lines in file order.
 */
#include "platform/ConnectionDns.h"

namespace Platform {

QSet<QString> parseWmicGuids(const QByteArray &output)
{
    QSet<QString> guids;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QString simplified = line.simplified();
        // Only brace-led lines count, so the header and blank lines drop out, and upper-casing
        // lets GUIDs of either case match.
        if (simplified.startsWith(QLatin1Char('{')))
            guids.insert(simplified.toUpper());
    }
    return guids;
}

QStringList parseResolvConfServers(const QByteArray &text)
{
    QStringList servers;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words.at(0) == "nameserver")
            servers << QString::fromUtf8(words.at(1));
    }
    return servers;
}

} // namespace Platform
