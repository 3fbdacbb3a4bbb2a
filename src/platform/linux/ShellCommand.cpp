/*
 * Builds the argument list that runs a command string through /bin/sh -c.
 */
#include "platform/ShellCommand.h"

namespace Platform {

QStringList shellInvocation(const QString &command)
{
    return { QStringLiteral("/bin/sh"), QStringLiteral("-c"), command };
}

} // namespace Platform
