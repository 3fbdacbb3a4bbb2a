/*
 * Installs the network driver by handing off to the TAP adapter's own install routine.
 */
#include "platform/NetworkDriver.h"

#include "platform/TapWindowsAdapter.h"

namespace Platform {

bool installNetworkDriver(WindowsUtils::TapWindowsAdapter &adapter)
{
    return adapter.installDriver();
}

} // namespace Platform
