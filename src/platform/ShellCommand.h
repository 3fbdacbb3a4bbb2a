#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

// Runs a command line through the system shell and returns its standard output.
QByteArray runShellCommand(const QString &command);

// The system shell's program and arguments that run this command line.
QStringList shellInvocation(const QString &command);

} // namespace Platform
