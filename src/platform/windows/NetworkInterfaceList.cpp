/*
 * Lists network interfaces by parsing 'route print' output, passing vpnOnly on to the parser.
 */
#include "platform/NetworkInterfaceList.h"

#include "service/ChildProcess.h"

namespace Platform {

NetworkInterfaces listNetworkInterfaces(bool vpnOnly)
{
    return parseRoutePrint(
        ChildProcess::executeAndRead(QStringLiteral("route"), { QStringLiteral("print") }, true), vpnOnly);
}

} // namespace Platform
