#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/LoadContext.h"
#include "platform/core/Value.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kestrel {

/// A key of a component field: one to four numbers (a float, a vector or a colour).
struct AnimFieldValue {
    float v[4] = {0, 0, 0, 0};
    uint8_t size = 0;
    bool operator==(const AnimFieldValue&) const = default;
};

/// Keyframes of one value over a clip's time. Positions and scales blend linearly, rotations by slerp,
/// float curves linearly, active flags step (a key holds until the next one).
template <class V> struct AnimTrack {
    /// Child path from the animated object ("Arm/Hand", "" for the object itself), or a curve's name.
    std::string path;
    /// Key times in seconds, ascending.
    std::vector<float> times;
    std::vector<V> values;

    /// The value at `t` seconds; held flat before the first and after the last key.
    V Sample(float t) const {
        if (times.size() == 1 || t <= times.front()) return values.front();
        if (t >= times.back()) return values.back();
        size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
        size_t lo = hi - 1;
        float span = times[hi] - times[lo];
        float u = span > 0.0f ? (t - times[lo]) / span : 1.0f;
        return Blend(values[lo], values[hi], u);
    }

private:
    static Vec3 Blend(const Vec3& a, const Vec3& b, float u) { return a + (b - a) * u; }
    static Quat Blend(const Quat& a, const Quat& b, float u) { return Quat::Slerp(a, b, u); }
    static float Blend(float a, float b, float u) { return a + (b - a) * u; }
    static bool Blend(bool a, bool, float) { return a; }
    static AnimFieldValue Blend(const AnimFieldValue& a, const AnimFieldValue& b, float u) {
        AnimFieldValue out = a;
        for (int i = 0; i < 4; ++i) out.v[i] = a.v[i] + (b.v[i] - a.v[i]) * u;
        return out;
    }
};

/// A named call a clip makes when its playback passes `time`. The method is looked up by name on the
/// animated object, then on its parents.
struct AnimationEvent {
    float time = 0.0f;        ///< seconds into the clip
    std::string function;     ///< declared method name
    Value argument;           ///< passed when the method takes one argument (none, int, float or text)
};

/// A field track's address taken apart: "Arm/Badge/@UiImage/color" is child "Arm/Badge", type
/// "UiImage", field "color".
struct AnimFieldPath {
    std::string child; ///< "" for the animated object itself
    std::string type;
    std::string field;
};
/// Null when `path` is not of the form "@Type/field" or "Child/Path/@Type/field".
std::optional<AnimFieldPath> SplitFieldPath(std::string_view path);

/// One animation as data: keyframe tracks on child objects, float curves and events.
/// Read from data/anim/clips/<name>.json.
class AnimationClip {
public:
    std::string name;
    /// Seconds of one pass.
    float length = 0.0f;
    /// Frames per second the clip was authored at; `frameCount()` is its length in those frames.
    float frameRate = 60.0f;
    bool loop = false;

    std::vector<AnimTrack<Vec3>> positions;
    std::vector<AnimTrack<Quat>> rotations;
    std::vector<AnimTrack<Vec3>> scales;
    std::vector<AnimTrack<bool>> actives;
    /// Named float curves; a curve drives the animator's float parameter of the same name.
    std::vector<AnimTrack<float>> curves;
    /// Reflected fields of components, blended linearly: the path is "Child/Path/@Type/field", or
    /// "@Type/field" on the animated object ("@UiImage/color", "Badge/@RectTransform/scale").
    /// Any float, vector or colour field can be animated; UI elements tween their looks this way.
    std::vector<AnimTrack<AnimFieldValue>> fields;
    /// Sorted by time.
    std::vector<AnimationEvent> events;

    /// Length in authored frames (a 2 s clip at 30 fps is 60 frames).
    float frameCount() const { return length * frameRate; }
    /// Clip time of a playback position given in passes (0.5 = halfway through the first pass):
    /// looping clips wrap, others hold their last pose.
    float LocalTime(float normalizedTime) const {
        if (length <= 0.0f) return 0.0f;
        if (loop) return Repeat(normalizedTime * length, length);
        return Clamp01(normalizedTime) * length;
    }

    /// Parses a clip file; errors go to ctx (file and JSON pointer) and the result is null.
    static std::shared_ptr<AnimationClip> Parse(const nlohmann::json& j, std::string name, LoadContext& ctx);
};

} // namespace kestrel
