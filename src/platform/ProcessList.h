#pragma once

#include <QByteArray>
#include <QStringList>

namespace Platform {

// File names of the running processes; empty when the list cannot be read.
QStringList runningProcessNames();

// Lines of "wmic PROCESS get Caption" output, whitespace-simplified, empty ones dropped.
QStringList parseWmicCaptions(const QByteArray &output);

} // namespace Platform
