/*
 * Runs an external program and waits for it for a fixed time, logs how it ended, and returns its
 * cleaned standard output and exit code through optional out-pointers. logCommandOutput takes
 * those two results and reports the output.
 */
#include "CommandRunner.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QFileInfo>
#include <QProcess>

namespace {
constexpr int commandTimeoutMs = 30000;
} // namespace

namespace Provisor {

bool runCommand(const QString &program, const QStringList &arguments, QStringList *outputLines, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(commandTimeoutMs);
    // If the wait ran out and the program is still alive, it is killed and reaped. finished stays
    // false, so the code reported is -1.
    if (!finished && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(commandTimeoutMs);
    }
    // A program that never ran or did not end by itself has no exit code of its own; 0 would read as success.
    const int code = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;

    Log::info(QStringLiteral("Provisor"))
        << QStringLiteral("Command '%1 (%2)' finished with status '%3', exit code: %4")
               .arg(QFileInfo(program).fileName(), arguments.join(QLatin1Char(',')), Utils::boolToString(finished))
               .arg(code);

    if (outputLines) {
        outputLines->clear();
        // Output is read only after the process has ended. For example, "  a  b\r\n\n" yields the
        // single line "a b", because simplified() strips the carriage return and collapses the
        // spaces, and the empty pieces are dropped.
        const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QString simplified = line.simplified();
            if (!simplified.isEmpty())
                outputLines->append(simplified);
        }
    }
    if (exitCode)
        *exitCode = code;
    return finished;
}

void logCommandOutput(const QStringList &lines, int exitCode)
{
    // A silent command that exits with 0 is not logged. A nonzero or -1 code is logged even with
    // no lines, as an empty quoted string.
    if (lines.isEmpty() && exitCode == 0)
        return;
    Log::info(QStringLiteral("Service management")) << QStringLiteral("\t\t'%1'").arg(lines.join(QStringLiteral(", ")));
}

} // namespace Provisor
