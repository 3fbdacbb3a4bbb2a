/*
 * Decides whether the WireGuard driver is present by handing the verbose 'driverquery /V' listing
 * to driverQueryListsWireGuard.
 */
#include "platform/WireGuardDriver.h"

#include "common/Utils.h"

namespace Platform {

bool isWireGuardDriverInstalled()
{
    return driverQueryListsWireGuard(Utils::runShellCommand(QStringLiteral("driverquery /V"), false));
}

} // namespace Platform
