/*
 * Manages the TAP adapter by running the driver package's install tool and reading its console
 * text through runTool, which blocks up to 30 seconds and kills a hung tool. keepWorkingDevices
 * checks each device from findDevices with isDeviceWorking and removes the ones that fail, and
 * installDriver installs only when none is left working, then checks again.
 */
#include "platform/TapWindowsAdapter.h"

#include "common/Log.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

namespace {
constexpr int toolTimeoutMs = 30000;

QString packageFolder()
{
    // The package folder depends on the CPU architecture Qt reports, such as <app
    // dir>/openvpn/x86_64.
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/openvpn/%1").arg(QSysInfo::currentCpuArchitecture());
}

QString deviceArgument(const QString &id)
{
    // The tool addresses a single device by its instance id prefixed with '@'.
    return QLatin1Char('@') + id;
}
} // namespace

namespace WindowsUtils {

TapWindowsAdapter::TapWindowsAdapter(QObject *parent)
    : TapWindowsAdapter(
        packageFolder() + QStringLiteral("/bin/tapinstall.exe"), packageFolder() + QStringLiteral("/driver"), parent)
{
}

TapWindowsAdapter::TapWindowsAdapter(const QString &toolPath, const QString &driverFolder, QObject *parent)
    : QObject(parent)
    , m_driverFolder(driverFolder)
    , m_toolPath(toolPath)
{
    setObjectName(QStringLiteral("TapWindowsAdapter"));
}

QString TapWindowsAdapter::runTool(const QStringList &arguments) const
{
    QProcess process;
    process.start(m_toolPath, arguments);
    // A tool still running after the wait is killed and reaped; whatever it printed is still
    // returned.
    if (!process.waitForFinished(toolTimeoutMs) && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(toolTimeoutMs);
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList TapWindowsAdapter::findDevices() const
{
    const QString output = runTool({ QStringLiteral("find"), m_hardwareId });
    // The tool reports an empty result as text, not through an exit code.
    if (output.contains(QLatin1String("No matched devices found.")))
        return {};
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The last line is the tool's summary ("1 matching device(s) found.").
    if (!lines.isEmpty())
        lines.removeLast();
    QStringList devices;
    for (const QString &line : qAsConst(lines)) {
        const QStringList parts = line.split(QLatin1Char(':'));
        // Device lines read "id : description"; lines with no colon or several are skipped.
        if (parts.size() == 2)
            devices << parts.first().simplified();
    }
    return devices;
}

bool TapWindowsAdapter::isDeviceWorking(const QString &id) const
{
    const QString device = deviceArgument(id);
    const QString noDevice = QStringLiteral("No matching devices");

    const QString nodes = runTool({ QStringLiteral("drivernodes"), device });
    if (nodes.contains(QLatin1String("No driver nodes found")) || nodes.contains(noDevice))
        return false;

    const QString files = runTool({ QStringLiteral("driverfiles"), device });
    if (files.contains(QLatin1String("No driver information")) || files.contains(noDevice))
        return false;

    const QString status = runTool({ QStringLiteral("status"), device });
    if (status.contains(noDevice))
        return false;
    // Any status other than running or disabled counts as not working.
    if (status.contains(QLatin1String("is running")))
        return true;
    if (!status.contains(QLatin1String("is disabled")))
        return false;

    // A disabled device gets one enable attempt and counts only if a fresh status says running.
    const QString enabled = runTool({ QStringLiteral("enable"), device });
    if (!enabled.contains(QLatin1String("are enabled")) || enabled.contains(noDevice))
        return false;
    return runTool({ QStringLiteral("status"), device }).contains(QLatin1String("is running"));
}

bool TapWindowsAdapter::removeDevice(const QString &id) const
{
    return runTool({ QStringLiteral("remove"), deviceArgument(id) }).contains(QLatin1String("were removed"));
}

int TapWindowsAdapter::keepWorkingDevices() const
{
    int working = 0;
    const QStringList devices = findDevices();
    for (const QString &id : devices) {
        if (isDeviceWorking(id))
            ++working;
        else
            removeDevice(id);
    }
    return working;
}

bool TapWindowsAdapter::installDriver()
{
    if (keepWorkingDevices() > 0)
        return true;
    Log::info(this) << "Start 'TAP-Windows Adapter V9' installation";
    // The install output is not checked; the recount decides the result.
    runTool({ QStringLiteral("install"), m_driverFolder + QStringLiteral("/OemVista.inf"), m_hardwareId });
    return keepWorkingDevices() > 0;
}

} // namespace WindowsUtils
