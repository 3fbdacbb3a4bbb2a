/*
 * Scans driverquery output split on CRLF for a line naming the driver with a blank-separated token
 * ending in wireguard.sys; both matches are case-sensitive.
 */
#include "platform/WireGuardDriver.h"

#include <QStringList>

namespace Platform {

bool driverQueryListsWireGuard(const QString &output)
{
    const QStringList lines = output.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("WireGuard")))
            continue;
        const QStringList tokens = line.simplified().split(QLatin1Char(' '));
        for (const QString &token : tokens) {
            if (token.endsWith(QLatin1String("wireguard.sys")))
                return true;
        }
    }
    return false;
}

} // namespace Platform
