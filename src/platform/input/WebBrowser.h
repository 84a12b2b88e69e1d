#pragma once
// Opens a web location in the player's browser, through the platform. Only windowed runs add it: a
// headless run or a test has no browser to hand a page to.
#include <string_view>

#include "platform/core/Service.h"

namespace kestrel {

class WebBrowser final : public Service {
public:
    /// Hands an http or https location to the system's browser. Anything else (a file, a command
    /// scheme) is refused with a warning, as the location comes from data. False when not opened.
    bool Open(std::string_view url);
    /// Only http:// and https:// locations are opened.
    static bool IsWebLocation(std::string_view url);
};

} // namespace kestrel
