/*
 * Runs one program to completion with both output channels merged, allowing timeoutMs for the
 * start and again for the finish.
 */
#include "platform/Command.h"

#include <QProcess>

namespace Platform {

CommandResult runCommand(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForStarted(timeoutMs);
    process.waitForFinished(timeoutMs);
    CommandResult result;
    result.output = process.readAll();
    // The exit code is kept only for a normal finish; a crash, a failed start or a process still
    // running after the wait leaves -1.
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.error() != QProcess::FailedToStart)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace Platform
