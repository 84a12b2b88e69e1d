/*
 * Turns a list of live shakes into one position offset and one rotation offset. Starting a shake
 * only adds an entry with its own noise seed; Update does the rest, moving each fade and noise
 * position, summing the scaled noise and dropping finished entries. Stopping a shake merely
 * switches it to fading out, so it stays in the list until a later Update brings its fade to zero.
 */
#include "platform/fx/CameraShaker.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Maps the full 32-bit hash range onto -1 to 1: a hash of 0 gives -1, the largest gives 1.
float Lattice(uint32_t seed, int32_t i) { return float(Hash(seed ^ Hash(uint32_t(i)))) * (2.0f / 4294967295.0f) - 1.0f; }

} // namespace

float SmoothNoise(uint32_t seed, float t) {
    const float fl = std::floor(t);
    const int32_t i = int32_t(fl);
    const float f = t - fl;
    // Eases f with zero slope at both ends, so the noise has no kinks at lattice points; f = 0.5
    // gives 0.125 * (0.5 * -12 + 10) = 0.5.
    const float s = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    return Lattice(seed, i) + (Lattice(seed, i + 1) - Lattice(seed, i)) * s;
}

CameraShaker::Id CameraShaker::Add(const ShakeParams& p, bool sustained) {
    Shake s{nextId_++, p, sustained, false, 0.0f, 0.0f, seed_};
    seed_ = Hash(seed_ + 0x632be5abu);
    // Without a fade-in the shake starts at full strength, and a one-shot must then be marked as
    // fading out here, because Update sets that flag only while fade is still below 1.
    if (p.fadeIn <= 0.0f) s.fade = 1.0f;
    if (!sustained && s.fade >= 1.0f) s.fadingOut = true;
    shakes_.push_back(s);
    return s.id;
}

CameraShaker::Id CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut) {
    return ShakeOnce(magnitude, roughness, fadeIn, fadeOut, defaultPositionInfluence, defaultRotationInfluence);
}

CameraShaker::Id CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut,
                                         const Vec3& positionInfluence, const Vec3& rotationInfluence) {
    ShakeParams p{magnitude, roughness, fadeIn, fadeOut, positionInfluence, rotationInfluence};
    return Add(p, false);
}

CameraShaker::Id CameraShaker::StartShake(float magnitude, float roughness, float fadeIn) {
    ShakeParams p{magnitude, roughness, fadeIn, 1.0f, defaultPositionInfluence, defaultRotationInfluence};
    return Add(p, true);
}

// Fading starts from the current level: a shake at 0.5 with a fadeOut of 1 second is gone after
// half a second.
bool CameraShaker::StopShake(Id id, float fadeOut) {
    for (Shake& s : shakes_)
        if (s.id == id) {
            if (fadeOut >= 0.0f) s.p.fadeOut = fadeOut;
            s.sustained = false;
            s.fadingOut = true;
            return true;
        }
    return false;
}

void CameraShaker::StopAll(float fadeOut) {
    // StopShake changes entries but never removes one, so this loop's reference stays valid.
    for (Shake& s : shakes_) StopShake(s.id, fadeOut);
}

float CameraShaker::FadeOf(Id id) const {
    for (const Shake& s : shakes_)
        if (s.id == id) return s.fade;
    return -1.0f;
}

void CameraShaker::Update(float dt) {
    position_ = rotation_ = Vec3::Zero();
    dt = std::max(0.0f, dt);
    for (Shake& s : shakes_) {
        if (s.fadingOut) {
            // With a fadeOut of 0.5 s, a 0.1 s step lowers fade by 0.2; a fadeOut of zero ends the
            // shake in this step.
            s.fade = s.p.fadeOut > 0.0f ? s.fade - dt / s.p.fadeOut : 0.0f;
        } else if (s.fade < 1.0f) {
            s.fade = s.p.fadeIn > 0.0f ? s.fade + dt / s.p.fadeIn : 1.0f;
            if (s.fade >= 1.0f) {
                s.fade = 1.0f;
                if (!s.sustained) s.fadingOut = true; // a one-shot peaks once, then dies away
            }
        }
        s.fade = std::clamp(s.fade, 0.0f, 1.0f);
        // The noise slows as the shake fades, so a dying shake settles instead of buzzing.
        s.tick += dt * s.p.roughness * s.fade;
        const float amount = s.p.magnitude * s.fade;
        // Neighbouring seeds give each axis its own noise; position and rotation share the same
        // three values.
        const Vec3 n{SmoothNoise(s.seed, s.tick), SmoothNoise(s.seed + 1, s.tick), SmoothNoise(s.seed + 2, s.tick)};
        position_ += Vec3::Scale(n, s.p.positionInfluence) * amount;
        rotation_ += Vec3::Scale(n, s.p.rotationInfluence) * amount;
    }
    // Both tests are needed: a shake still fading in can have a fade of 0, for instance after a
    // step of zero seconds, and must be kept.
    shakes_.erase(std::remove_if(shakes_.begin(), shakes_.end(), [](const Shake& s) { return s.fadingOut && s.fade <= 0.0f; }),
                  shakes_.end());
}

} // namespace kestrel
