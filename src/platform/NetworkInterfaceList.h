#pragma once

#include "vpn/NetworkInterface.h"

#include <QStringList>

namespace Platform {

// The machine's adapters in listing order; vpnOnly keeps only the adapters a tunnel can use.
NetworkInterfaces listNetworkInterfaces(bool vpnOnly);

// Adapters of the interface list of "route print" output lines, software loopback excluded.
NetworkInterfaces parseRoutePrint(const QStringList &lines, bool vpnOnly);

} // namespace Platform
