#pragma once

#include <QStringList>

namespace Platform {

// Lines the OpenVPN configuration needs on this platform before the Windows-only directives.
QStringList openVpnCompatibilityLines();

} // namespace Platform
