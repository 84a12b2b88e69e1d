#pragma once
// Each gun's own shot, made when the scene starts from the stock shot of its kind: played faster or
// slower it reads as a heavier or a lighter gun, so every gun of the shop sounds like itself without
// any sound files. The pooled gun-sound object plays these by name.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

/// One synthesised shot: a stock clip replayed at another speed.
struct ShotRecipe {
    /// Name the new clip is played by ("Shot/Gun/Carbine").
    std::string name;
    /// The stock clip it is made from ("Shot/Rifle").
    std::string base;
    /// Playback speed factor: below 1 deeper and longer, above 1 sharper and shorter.
    float pitch = 1.0f;

    static void Reflect(TypeInfo<ShotRecipe>& t);
};

class GunClipBank final : public Component {
public:
    std::vector<ShotRecipe> shots;

    void Awake() override;
    static void Reflect(TypeInfo<GunClipBank>& t);
};

} // namespace kestrel
