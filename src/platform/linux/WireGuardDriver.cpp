#include "platform/WireGuardDriver.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

bool isWireGuardDriverInstalled()
{
    // Either the userspace implementation or the kernel module can carry the tunnel.
    return !QStandardPaths::findExecutable(QStringLiteral("wireguard-go")).isEmpty()
        || QFileInfo::exists(QStringLiteral("/sys/module/wireguard"));
}

} // namespace Platform
