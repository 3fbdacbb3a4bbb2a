#pragma once

#include <QString>

namespace Platform {

// Text for the advanced-options line of the stunnel configuration.
QString stunnelAdvancedOptions();

} // namespace Platform
