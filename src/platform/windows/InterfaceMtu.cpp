/*
 * Sets an interface's IPv4 MTU through netsh with persistent storage, so it lasts across restarts,
 * and returns netsh's exit code.
 */
#include "platform/InterfaceMtu.h"

#include "platform/Command.h"

namespace Platform {

int setInterfaceMtu(int interfaceIndex, int mtu)
{
    return runCommand(QStringLiteral("netsh"),
        { QStringLiteral("interface"), QStringLiteral("ipv4"), QStringLiteral("set"), QStringLiteral("subinterface"),
            QString::number(interfaceIndex), QStringLiteral("mtu=%1").arg(mtu), QStringLiteral("store=persistent") })
        .exitCode;
}

} // namespace Platform
