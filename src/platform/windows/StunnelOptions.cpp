/*
 * Adds no advanced stunnel options on Windows, returning an empty string.
 */
#include "platform/StunnelOptions.h"

namespace Platform {

QString stunnelAdvancedOptions()
{
    return {};
}

} // namespace Platform
