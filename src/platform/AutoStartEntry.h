#pragma once

#include <QString>

namespace Platform {

// The command stored under this name in the user's log-on start list; empty when there is none.
QString autoStartCommand(const QString &name);

// Stores the command under this name; an empty command removes the entry.
void setAutoStartCommand(const QString &name, const QString &command);

} // namespace Platform
