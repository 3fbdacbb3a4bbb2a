#include "platform/NetworkDriver.h"

#include "common/Log.h"
#include "platform/Command.h"
#include "platform/TapWindowsAdapter.h"

#include <QFileInfo>

namespace Platform {

bool installNetworkDriver(WindowsUtils::TapWindowsAdapter &adapter)
{
    // The kernel's TUN driver carries every tunnel; its device node appears once the module is loaded.
    const QString device = QStringLiteral("/dev/net/tun");
    if (QFileInfo::exists(device))
        return true;
    const CommandResult result = runCommand(QStringLiteral("modprobe"), { QStringLiteral("tun") });
    Log::info(&adapter) << "'modprobe tun' finished with exit code: " << result.exitCode;
    return QFileInfo::exists(device);
}

} // namespace Platform
