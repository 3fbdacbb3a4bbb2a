#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

struct CommandResult {
    int exitCode = -1;
    QByteArray output;
};

// Runs a short local tool synchronously (30000 ms to start and to finish), output channels merged.
CommandResult runCommand(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

} // namespace Platform
