#pragma once
// Values every shader can read by name, set by game code for effects that touch the whole scene
// (night-vision and thermal tints, a baked shadow map). Known names:
//   "_GlobalTint"      colour multiplying every lit and unlit surface (default white)
//   "_GlobalLift"      colour added to every surface before fog (default black)
//   "_BakedShadowMap"  depth texture; with "_WorldToShadow" it replaces the light's own shadow map
//   "_WorldToShadow"   matrix from world to the baked map's clip space
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Matrix4.h"
#include "platform/render/Handles.h"

namespace kestrel {

class ShaderGlobals {
public:
    void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
    void SetColor(std::string_view name, const Color& v) { colors_[std::string(name)] = v; }
    void SetMatrix(std::string_view name, const Matrix4& v) { matrices_[std::string(name)] = v; }
    void SetTexture(std::string_view name, TextureHandle v) { textures_[std::string(name)] = v; }
    /// Forgets the name in every kind.
    void Clear(std::string_view name) {
        std::string n(name);
        floats_.erase(n);
        colors_.erase(n);
        matrices_.erase(n);
        textures_.erase(n);
    }

    float GetFloat(std::string_view name, float fallback = 0.0f) const { return Find(floats_, name).value_or(fallback); }
    Color GetColor(std::string_view name, const Color& fallback) const { return Find(colors_, name).value_or(fallback); }
    std::optional<Matrix4> GetMatrix(std::string_view name) const { return Find(matrices_, name); }
    TextureHandle GetTexture(std::string_view name) const { return Find(textures_, name).value_or(TextureHandle{}); }

private:
    template <class M> static std::optional<typename M::mapped_type> Find(const M& map, std::string_view name) {
        auto it = map.find(name);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Matrix4, std::less<>> matrices_;
    std::map<std::string, TextureHandle, std::less<>> textures_;
};

} // namespace kestrel
