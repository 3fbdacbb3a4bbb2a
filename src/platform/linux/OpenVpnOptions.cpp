#include "platform/OpenVpnOptions.h"

namespace Platform {

QStringList openVpnCompatibilityLines()
{
    // OpenVPN outside Windows refuses to start on these directives unless told to skip them.
    return { QStringLiteral("ignore-unknown-option register-dns dhcp-renew block-outside-dns") };
}

} // namespace Platform
