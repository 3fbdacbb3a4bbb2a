#include "platform/NetworkInterfaceList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace Platform {

namespace {
const QString sysClassNet = QStringLiteral("/sys/class/net");
constexpr int loopbackType = 772; // ARPHRD_LOOPBACK

int readNumber(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}
} // namespace

NetworkInterfaces listNetworkInterfaces(bool vpnOnly)
{
    if (vpnOnly) {
        // Tunnels create their own devices through the kernel TUN driver, which is the VPN adapter here.
        // It is no interface, so it gets an index no interface is ever given.
        if (!QFileInfo::exists(QStringLiteral("/dev/net/tun")))
            return {};
        return { { QStringLiteral("TUN driver"), std::numeric_limits<int>::max() } };
    }

    NetworkInterfaces interfaces;
    const QStringList names = QDir(sysClassNet).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : names) {
        const QString folder = sysClassNet + QLatin1Char('/') + name;
        if (readNumber(folder + QStringLiteral("/type")) == loopbackType)
            continue;
        const int index = readNumber(folder + QStringLiteral("/ifindex"));
        if (index > 0)
            interfaces.append({ name, index });
    }
    std::sort(interfaces.begin(), interfaces.end(),
        [](const NetworkInterface &a, const NetworkInterface &b) { return a.index < b.index; });
    return interfaces;
}

} // namespace Platform
