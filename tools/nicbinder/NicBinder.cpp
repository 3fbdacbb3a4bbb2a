/*
 * Switches the IPv6 binding on each adapter that OpenVpnNetworkInterfaces lists. It logs its
 * start, each adapter's outcome and its end under the object name set in the constructor.
 */
#include "NicBinder.h"

#include "common/Log.h"
#include "common/Utils.h"
#include "platform/Ipv6Binding.h"
#include "vpn/OpenVpnNetworkInterfaces.h"

namespace WindowsUtils {

NicBinder::NicBinder(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("NicBinder"));
    Log::info(this) << "Started";
}

NicBinder::~NicBinder()
{
    Log::info(this) << "Finished";
}

bool NicBinder::applyIpv6Binding(bool enable)
{
    OpenVpnNetworkInterfaces discovery;
    discovery.refresh(false);
    discovery.logInterfaces();
    const NetworkInterfaces adapters = discovery.interfaces();
    for (const NetworkInterface &adapter : adapters) {
        // Adapters with no positive index are skipped.
        if (adapter.index <= 0)
            continue;
        const Platform::Ipv6BindingResult result = Platform::setIpv6Binding(adapter.name, enable);
        // If the helper fails to start, the loop stops at once, later adapters are left unchanged
        // and the method returns false; an empty adapter list returns true.
        if (!result.started) {
            Log::warning(this) << "Can't start nvspbind.exe";
            return false;
        }
        Log::info(this) << QStringLiteral("Changing state for adapter '%1' to '%2', status '%3'")
                               .arg(adapter.name, Utils::boolToString(enable), Utils::boolToString(result.finished));
    }
    return true;
}

} // namespace WindowsUtils
