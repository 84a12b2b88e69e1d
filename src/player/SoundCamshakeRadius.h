#pragma once
// Radius effects of an emitter (a gun, a gadget, a footstep source, the operator). Noise makes hostiles
// look towards it; blasts and flashes reach players by distance: the camera shakes less the farther
// it is, and a flash blinds or a blast hurts unless a wall stands between. Each call runs one sphere
// overlap; callers that fire every frame limit themselves to one call per half second. What a call
// reaches is listed in fixed room on the stack, so no call allocates, on an emitter's first life or
// its hundredth.
#include <cstddef>

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class Collider;
class EnemyAI;
class MissionHub;
template <class T> class TypeInfo;

class SoundCamshakeRadius final : public Component {
public:
    /// The mission controller, found on creation: its opaque-walls mask decides what blocks a flash or a
    /// blast.
    Ref<MissionHub> m;

    /// Hostiles within `radius` metres look at this emitter, then look around.
    void SoundAlert(float radius);
    /// Hostiles within `radius` metres of this emitter look at `position` for 1 s, then look around.
    void SoundAlertPosition(float radius, const Vec3& position);
    /// Hostiles within `radius` metres of `origin` look at it for `timeLook` seconds.
    void SoundAlertOrigin(float radius, const Vec3& origin, float timeLook);
    /// Shakes every player camera within `radius` metres, by magnitude and roughness divided by its
    /// distance (at least 1 m, at most `radius`); fades in seconds.
    void CamShake(float magnitude, float roughness, float fadeIn, float fadeOut, float radius);
    /// Blinds operators and teammates within `radius` metres for `time` seconds, whether or not they look;
    /// through walls only when `throughwall`.
    void PlayerFlash(float radius, float time, bool throughwall);
    /// Flashes operators (if they look at it) and teammates within `radius` metres with a clear line,
    /// for `time` seconds.
    void PlayerFlash(float radius, float time);
    /// Hurts operators and teammates within `radius` metres by `damage` (whole points); through walls
    /// only when `throughwall`. Each body is hurt once, however many of its colliders are in range.
    void PlayerDamage(float damage, float radius, bool throughwall);
    /// What a shake's magnitude and roughness are divided by for a camera `distance` metres away.
    static float ShakeDivisor(float distance, float radius);

    void Awake() override;
    static void Reflect(TypeInfo<SoundCamshakeRadius>& t);

private:
    /// Colliders and hostiles one call can reach; a crowded room stays far below.
    static constexpr size_t kReach = 256;
    /// Calls `fn` on every collider within `radius` of `center`. The colliders are copied first, so the
    /// calls made on them may query physics or even raise another effect of this emitter.
    template <class F> void ForEachIn(const Vec3& center, float radius, LayerMask mask, F&& fn);
    /// Calls `fn` on the hostile of every collider within `radius` of `center` that carries one on its
    /// own object, after the overlap is done, as ForEachIn does.
    template <class F> void ForEachHostileIn(const Vec3& center, float radius, F&& fn);
    LayerMask PlayerLayer() const;
    /// Nothing opaque lies between the emitter (raised 0.2 m) and `target`.
    bool ClearLine(const Vec3& target);
    MissionHub* Hub();
};

} // namespace kestrel
