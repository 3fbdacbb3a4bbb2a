#include "platform/DisplayScale.h"

namespace Platform {

DisplayScale measureDisplayScale()
{
    // X11 and Wayland leave scaling to Qt's own ratio, so the client adds none.
    return {};
}

} // namespace Platform
