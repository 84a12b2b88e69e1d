#pragma once
// Quality levels: the graphics presets switch between them. Level 0 draws no shadows, which is what
// a phone without headroom gets.
#include <string>
#include <vector>

namespace kestrel {

struct QualityLevel {
    std::string name;
    bool shadows = true;
    int shadowResolution = 1024; ///< texels per side of the directional light's map
    float shadowDistance = 30.0f; ///< metres from the camera that receive shadows
    int maxLights = 8;            ///< point and spot lights shaded per frame (at most 8)
    bool postEffects = true;      ///< false skips the full-screen passes entirely

    static std::vector<QualityLevel> Defaults() {
        return {{"No Shadows", false, 512, 20.0f, 4, true}, {"Shadows", true, 1024, 30.0f, 8, true}};
    }
};

} // namespace kestrel
