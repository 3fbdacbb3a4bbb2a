#pragma once

namespace Platform {

// Stores the MTU of the interface with this index; returns the tool's exit code.
int setInterfaceMtu(int interfaceIndex, int mtu);

} // namespace Platform
