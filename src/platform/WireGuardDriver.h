#pragma once

#include <QString>

namespace Platform {

bool isWireGuardDriverInstalled();

// Whether "driverquery /V" output lists the WireGuard driver file.
bool driverQueryListsWireGuard(const QString &output);

} // namespace Platform
