#pragma once

namespace WindowsUtils {
class TapWindowsAdapter;
}

namespace Platform {

// Installs or repairs the network driver the tunnels need; the adapter carries the driver tool on Windows.
bool installNetworkDriver(WindowsUtils::TapWindowsAdapter &adapter);

} // namespace Platform
