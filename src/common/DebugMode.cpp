/*
 * Keeps the debug switch in a function-local static that main sets from the command line.
 */
#include "common/DebugMode.h"

namespace {
bool &debugModeValue()
{
    static bool value = false;
    return value;
}
} // namespace

bool debugMode()
{
    return debugModeValue();
}

void setDebugMode(bool enabled)
{
    debugModeValue() = enabled;
}
