/*
 * Adds no OpenVPN configuration lines on Windows, returning an empty list.
 */
#include "platform/OpenVpnOptions.h"

namespace Platform {

QStringList openVpnCompatibilityLines()
{
    return {};
}

} // namespace Platform
