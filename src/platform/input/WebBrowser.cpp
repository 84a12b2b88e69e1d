#include "platform/input/WebBrowser.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"

namespace kestrel {

bool WebBrowser::IsWebLocation(std::string_view url) {
    const bool scheme = url.starts_with("https://") || url.starts_with("http://");
    // Control characters and spaces never belong in a location; they would reach the opener as is.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    return scheme;
}

bool WebBrowser::Open(std::string_view url) {
    if (!IsWebLocation(url)) {
        log::Warning("browser: \"{}\" is not an http or https location; not opened", url);
        return false;
    }
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        log::Warning("browser: could not open {}: {}", text, SDL_GetError());
        return false;
    }
    return true;
}

} // namespace kestrel
