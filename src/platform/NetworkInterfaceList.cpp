#include "platform/NetworkInterfaceList.h"

namespace Platform {

NetworkInterfaces parseRoutePrint(const QStringList &lines, bool vpnOnly)
{
    NetworkInterfaces interfaces;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("Software Loopback Interface")))
            continue;
        if (vpnOnly && !line.contains(QLatin1String("TAP-Windows Adapter")))
            continue;
        // "17...00 ff 1a 2b 3c 4d ......TAP-Windows Adapter V9": index before the three dots, name after the six.
        const int index = line.split(QStringLiteral("...")).first().trimmed().toInt();
        const QStringList nameParts = line.split(QStringLiteral("......"));
        const QString name = nameParts.size() >= 2 ? nameParts.at(1).simplified() : QString();
        if (index > 0 && !name.isEmpty())
            interfaces.append({ name, index });
    }
    return interfaces;
}

} // namespace Platform
