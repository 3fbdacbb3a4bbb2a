#pragma once

namespace Platform {

struct DisplayScale {
    double percent = 100.0;
    int physicalHeight = 0;
};

// Scale of the monitor nearest to the console window, measured before any Qt object exists.
DisplayScale measureDisplayScale();

} // namespace Platform
