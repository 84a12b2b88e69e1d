#pragma once
// Camera shake as offsets: each shake is smooth noise scaled by a magnitude, advanced at a speed set by
// its roughness, and faded in and out. The sum of live shakes gives a position offset (metres) and a
// rotation offset (Euler degrees) that the CameraShake component adds to its transform.
#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"

namespace kestrel {

struct ShakeParams {
    float magnitude = 1.0f;  ///< strength; scales both offsets
    float roughness = 1.0f;  ///< how fast the noise moves: low sways, high rattles
    float fadeIn = 0.0f;     ///< seconds to full strength
    float fadeOut = 1.0f;    ///< seconds from full strength to nothing (one-shot shakes start it at once)
    Vec3 positionInfluence{0.15f, 0.15f, 0.15f}; ///< metres per unit of magnitude, per axis
    Vec3 rotationInfluence{1, 1, 1};             ///< degrees per unit of magnitude, per axis
};

class CameraShaker {
public:
    using Id = uint32_t;

    /// Influences given to shakes that do not bring their own; game code retunes them per frame
    /// (aiming, shooting).
    Vec3 defaultPositionInfluence{0.15f, 0.15f, 0.15f};
    Vec3 defaultRotationInfluence{1, 1, 1};

    /// A shake that fades in, then straight out; with the default influences.
    Id ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut);
    Id ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut, const Vec3& positionInfluence,
                 const Vec3& rotationInfluence);
    /// A shake that holds at full strength until StopShake.
    Id StartShake(float magnitude, float roughness, float fadeIn);
    /// Starts fading a shake out over `fadeOut` seconds (a negative value keeps its own). False when it is gone.
    bool StopShake(Id id, float fadeOut = -1.0f);
    void StopAll(float fadeOut = -1.0f);

    /// Sets aside room for `count` live shakes.
    void Reserve(size_t count) { shakes_.reserve(count); }
    /// Advances every shake by `dt` seconds and recomputes the offsets.
    void Update(float dt);
    const Vec3& PositionOffset() const { return position_; }
    const Vec3& RotationOffset() const { return rotation_; }
    size_t ActiveCount() const { return shakes_.size(); }
    bool IsShaking() const { return !shakes_.empty(); }
    /// Current fade of a shake in 0..1, or -1 when it has ended.
    float FadeOf(Id id) const;

private:
    struct Shake {
        Id id;
        ShakeParams p;
        bool sustained;
        bool fadingOut;
        float fade;    ///< 0..1
        float tick;    ///< position along the noise
        uint32_t seed;
    };
    Id Add(const ShakeParams& p, bool sustained);

    std::vector<Shake> shakes_;
    Id nextId_ = 1;
    uint32_t seed_ = 0x9e3779b9u;
    Vec3 position_, rotation_;
};

/// Smooth noise in [-1, 1]: continuous in `t`, one value per integer lattice point, eased between.
float SmoothNoise(uint32_t seed, float t);

} // namespace kestrel
