#include "platform/ShellCommand.h"


#include <QProcess>

namespace Platform {

QByteArray runShellCommand(const QString &command)
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

} // namespace Platform
