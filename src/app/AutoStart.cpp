/*
 * Adds, removes and checks the client's log-on start entry, which is keyed by the program's base
 * file name and holds its quoted native path.
 */
#include "app/AutoStart.h"

#include "common/Log.h"
#include "common/Utils.h"
#include "platform/AutoStartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString entryName()
{
    // baseName drops the folder and everything from the first dot on.
    return QFileInfo(QCoreApplication::applicationFilePath()).baseName();
}

QString programCommand()
{
    return Utils::quoted(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}
} // namespace

bool isAutoStartEnabled()
{
    // Exact text match, so an entry written for the program at another path counts as disabled.
    return Platform::autoStartCommand(entryName()) == programCommand();
}

bool AutoStart(bool enable)
{
    // An empty command removes the entry.
    Platform::setAutoStartCommand(entryName(), enable ? programCommand() : QString());
    const bool enabled = isAutoStartEnabled();
    Log::info(QStringLiteral("AutoStart"))
        << QStringLiteral("Set enabled: '%1', status '%2'")
               .arg(Utils::boolToString(enable), Utils::boolToString(enabled == enable));
    return enabled;
}
