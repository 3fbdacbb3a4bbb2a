/*
 * Declares whether WireGuard can be used and whether its driver is installed.
 */
#pragma once

#include <QString>

bool isWireGuardSupported();
QString wireGuardUnsupportedReason();
bool isWireGuardDriverInstalled();
