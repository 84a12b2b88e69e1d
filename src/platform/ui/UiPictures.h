#pragma once
// Pictures the game draws for itself at run time (a gun's model, a view of a map) that take the place
// of the icon of the same sprite name. The UI keeps only the backend's name for each texture and its
// size in pixels; whoever made a texture owns it and removes it here before freeing it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kestrel {

class UiPictures {
public:
    struct Picture {
        uint64_t texture = 0; ///< the backend's texture name (a GL texture id); rows from the bottom
        int width = 0, height = 0;
    };

    void Set(std::string sprite, Picture picture) { pictures_[std::move(sprite)] = picture; }
    void Remove(std::string_view sprite) {
        if (auto it = pictures_.find(sprite); it != pictures_.end()) pictures_.erase(it);
    }
    const Picture* Find(std::string_view sprite) const {
        auto it = pictures_.find(sprite);
        return it == pictures_.end() || it->second.texture == 0 ? nullptr : &it->second;
    }
    size_t size() const { return pictures_.size(); }

private:
    std::map<std::string, Picture, std::less<>> pictures_;
};

} // namespace kestrel
