#include "platform/StunnelOptions.h"

namespace Platform {

QString stunnelAdvancedOptions()
{
    // Detached, stunnel would leave the client nothing to read and readiness would never be seen.
    return QStringLiteral("foreground = yes");
}

} // namespace Platform
