/*
 * Runs a command line through shellInvocation's program and arguments, waits up to 30 seconds, and
 * returns standard output only.
 */
#include "platform/ShellCommand.h"

#include <QProcess>

namespace Platform {

QByteArray runShellCommand(const QString &command)
{
    const QStringList invocation = shellInvocation(command);
    QProcess process;
    process.start(invocation.first(), invocation.mid(1));
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

} // namespace Platform
