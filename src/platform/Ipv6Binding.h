#pragma once

#include <QString>

namespace Platform {

// Outcome of switching one adapter: whether the switch ran at all, and whether it finished in time.
struct Ipv6BindingResult {
    bool started = false;
    bool finished = false;
};

// Turns the IPv6 binding of the adapter with this description (as the interface discovery names it) on or off.
Ipv6BindingResult setIpv6Binding(const QString &adapterName, bool enable);

} // namespace Platform
