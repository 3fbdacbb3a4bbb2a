#pragma once

#include <QString>
#include <QStringList>

namespace Provisor {

// Runs a program and waits up to 30000 ms; true when it started and finished within the wait.
// The output lines are the non-empty standard output lines, whitespace-simplified.
bool runCommand(
    const QString &program, const QStringList &arguments, QStringList *outputLines = nullptr, int *exitCode = nullptr);

// Logs a command's output when it has any or when the command failed.
void logCommandOutput(const QStringList &lines, int exitCode);

} // namespace Provisor
