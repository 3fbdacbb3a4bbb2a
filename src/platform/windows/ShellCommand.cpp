/*
 * Builds the argument list that runs a command string through cmd /C.
 */
#include "platform/ShellCommand.h"

namespace Platform {

QStringList shellInvocation(const QString &command)
{
    return { QStringLiteral("cmd"), QStringLiteral("/C"), command };
}

} // namespace Platform
