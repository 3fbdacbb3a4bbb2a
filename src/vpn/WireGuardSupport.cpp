/*
 * WireGuard always counts as supported, with an empty reason; the driver check goes to the
 * platform layer.
 */
#include "vpn/WireGuardSupport.h"

#include "platform/WireGuardDriver.h"

bool isWireGuardSupported()
{
    static const bool supported = true;
    return supported;
}

QString wireGuardUnsupportedReason()
{
    return {};
}

bool isWireGuardDriverInstalled()
{
    return Platform::isWireGuardDriverInstalled();
}
