/*
 * Sets an interface's MTU by turning its kernel index into a device name and running 'ip link set
 * dev <name> mtu <n>'.
 */
#include "platform/InterfaceMtu.h"

#include "platform/Command.h"

#include <net/if.h>

namespace Platform {

int setInterfaceMtu(int interfaceIndex, int mtu)
{
    char name[IF_NAMESIZE] = {};
    // An index with no device returns -1 without running anything; otherwise the result is the
    // command's exit code, so 0 means success.
    if (!if_indextoname(static_cast<unsigned>(interfaceIndex), name))
        return -1;
    return runCommand(QStringLiteral("ip"),
        { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"), QString::fromLocal8Bit(name),
            QStringLiteral("mtu"), QString::number(mtu) })
        .exitCode;
}

} // namespace Platform
