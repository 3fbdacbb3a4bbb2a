#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Runs a command line through the system shell and returns its standard output.
QByteArray runShellCommand(const QString &command);

} // namespace Platform
