/*
 * Turns IPv6 on or off for one adapter by writing 0 or 1 to its disable_ipv6 entry under
 * /proc/sys/net/ipv6/conf.
 */
#include "platform/Ipv6Binding.h"

#include <QFile>

namespace Platform {

Ipv6BindingResult setIpv6Binding(const QString &adapterName, bool enable)
{
    Ipv6BindingResult result;
    // started is set before any check, so only finished tells the outcome; it is assigned only
    // once the file opens.
    result.started = true;
    // The name becomes part of a path written as root.
    if (adapterName.isEmpty() || adapterName.contains(QLatin1Char('/')) || adapterName == QLatin1String(".")
        || adapterName == QLatin1String(".."))
        return result;
    QFile file(QStringLiteral("/proc/sys/net/ipv6/conf/%1/disable_ipv6").arg(adapterName));
    if (!file.open(QIODevice::WriteOnly))
        return result;
    // Enabling writes 0 because the kernel setting disables IPv6; finished needs both a non-empty
    // write and a successful flush.
    result.finished = file.write(enable ? "0\n" : "1\n") > 0 && file.flush();
    return result;
}

} // namespace Platform
