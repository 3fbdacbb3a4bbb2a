/*
 * Lists running process names by asking wmic for every process's Caption and parsing the output.
 */
#include "platform/ProcessList.h"

#include "platform/Command.h"

namespace Platform {

QStringList runningProcessNames()
{
    // /OUTPUT:STDOUT sends the listing to standard output, which becomes result.output.
    const CommandResult result = runCommand(QStringLiteral("wmic.exe"),
        { QStringLiteral("/OUTPUT:STDOUT"), QStringLiteral("PROCESS"), QStringLiteral("get"),
            QStringLiteral("Caption") });
    return parseWmicCaptions(result.output);
}

} // namespace Platform
