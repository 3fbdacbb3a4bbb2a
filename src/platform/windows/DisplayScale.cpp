/*
 * Measures the display scale of the monitor nearest the console window as the ratio of its current
 * mode's pixel size to its logical size.
 */
#include "platform/DisplayScale.h"

#include <algorithm>
#include <windows.h>

namespace Platform {

DisplayScale measureDisplayScale()
{
    DisplayScale scale;
    HMONITOR monitor = MonitorFromWindow(GetConsoleWindow(), MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXW info;
    info.cbSize = sizeof(info);
    // Any failed query returns the default-constructed scale unchanged.
    if (!GetMonitorInfoW(monitor, &info))
        return scale;
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        return scale;
    const double logicalWidth = info.rcMonitor.right - info.rcMonitor.left;
    const double logicalHeight = info.rcMonitor.bottom - info.rcMonitor.top;
    if (logicalWidth <= 0 || logicalHeight <= 0)
        return scale;
    // The larger axis ratio wins; a 3840-pixel mode over a 2560-unit logical width gives 150
    // percent.
    scale.percent = 100.0 * std::max(mode.dmPelsWidth / logicalWidth, mode.dmPelsHeight / logicalHeight);
    scale.physicalHeight = static_cast<int>(mode.dmPelsHeight);
    return scale;
}

} // namespace Platform
