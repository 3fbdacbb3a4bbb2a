#pragma once

#include <QString>

// Shows the start-up failure box until it is closed; returns the exit code for that case (-1).
int showCriticalErrorBox(const QString &title);
