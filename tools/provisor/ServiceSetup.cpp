/*
 * Installs and removes the privileged service by passing its name and a step-running callback to
 * the platform layer, which runs each command through runLoggedStep. Uninstalling also deletes the
 * shared program-data folder and the client's per-user data folder. Each deletion goes through
 * removeDirectory, which retries a fixed number of times with a pause between attempts.
 */
#include "ServiceSetup.h"

#include "CommandRunner.h"

#include "common/Log.h"
#include "common/Utils.h"
#include "platform/ServiceRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {
const QString sender = QStringLiteral("Service management");
const QString productName = QStringLiteral("Brisvane VPN");
constexpr int removeAttempts = 5;

// This is the callback handed to the platform layer. Each step's output and exit code are only
// logged, never returned, so the caller cannot see whether a step failed.
void runLoggedStep(const QString &program, const QStringList &arguments)
{
    QStringList lines;
    int exitCode = -1;
    Provisor::runCommand(program, arguments, &lines, &exitCode);
    Provisor::logCommandOutput(lines, exitCode);
}
} // namespace

namespace Provisor {

QString serviceName()
{
    return QStringLiteral("%1-%2").arg(productName, QStringLiteral("service"));
}

void installService()
{
    Log::info(sender) << "Install service";
    Platform::registerService(serviceName(), Utils::executableName(QStringLiteral("keelhaven"), true), runLoggedStep);
    Log::info(sender) << "Done";
}

void uninstallService()
{
    Log::info(sender) << "Uninstall service";
    Platform::unregisterService(serviceName(), runLoggedStep);

    const QString serviceLogDir = Utils::programDataPath();
    Log::info(sender) << QStringLiteral("Service log dir: '%1', status: '%2'")
                             .arg(serviceLogDir, Utils::boolToString(removeDirectory(serviceLogDir)));
    Log::info(sender) << "Done";

    // The client keeps its logs in the per-user folder named after the product.
    QCoreApplication::setApplicationName(productName);
    const QString clientLogDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    Log::info(sender) << QStringLiteral("Client log dir: '%1', status: '%2'")
                             .arg(clientLogDir, Utils::boolToString(removeDirectory(clientLogDir)));
}

void pauseOneSecond()
{
    QThread::sleep(1);
}

bool removeDirectory(const QString &path, const std::function<void()> &pause)
{
    // An empty path would name the working folder.
    if (path.isEmpty())
        return false;
    // Five attempts allow at most four pauses, because no pause follows the last failed attempt.
    // Success is judged by the path no longer existing rather than by the result of
    // removeRecursively, so a path that was already absent counts as removed on the first attempt.
    for (int attempt = 1; attempt <= removeAttempts; ++attempt) {
        QDir(path).removeRecursively();
        if (!QFileInfo::exists(path))
            return true;
        if (attempt < removeAttempts)
            pause();
    }
    return false;
}

} // namespace Provisor
