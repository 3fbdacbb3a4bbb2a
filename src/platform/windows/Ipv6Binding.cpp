/*
 * Enables or disables the IPv6 protocol binding on an adapter by running nvspbind.exe from the
 * application folder with /e or /d.
 */
#include "platform/Ipv6Binding.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace Platform {

Ipv6BindingResult setIpv6Binding(const QString &adapterName, bool enable)
{
    constexpr int timeoutMs = 30000;
    QProcess process;
    process.start(QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/nvspbind.exe")),
        { enable ? QStringLiteral("/e") : QStringLiteral("/d"), adapterName, QStringLiteral("ms_tcpip6") });
    Ipv6BindingResult result;
    // Each wait allows 30 seconds; finished tells only whether the tool ended in time, not its
    // exit code.
    result.started = process.waitForStarted(timeoutMs);
    if (result.started)
        result.finished = process.waitForFinished(timeoutMs);
    return result;
}

} // namespace Platform
