/*
 * Reads, sets and clears a per-user command under the Windows Run registry key, where entries
 * start programs at logon.
 */
#include "platform/AutoStartEntry.h"

#include <QSettings>

namespace Platform {

namespace {
const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
} // namespace

QString autoStartCommand(const QString &name)
{
    const QSettings run(runKey, QSettings::NativeFormat);
    return run.value(name).toString();
}

void setAutoStartCommand(const QString &name, const QString &command)
{
    QSettings run(runKey, QSettings::NativeFormat);
    // An empty command deletes the value instead of storing an empty string.
    if (command.isEmpty())
        run.remove(name);
    else
        run.setValue(name, command);
    // sync writes the change out before the function returns.
    run.sync();
}

} // namespace Platform
