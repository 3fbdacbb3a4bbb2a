#pragma once

// Process-wide switch from the command line's debug option: more verbose tunnel logs.
bool debugMode();
void setDebugMode(bool enabled);
