/*
 * Turns reported hits and the operator's health into a red vignette, a direction marker and a
 * sound. Hit and Track mostly store state; Update then fades it once a frame, picks the edge to
 * draw, and passes the result to the marker pieces and the camera's profile. The profile is only
 * borrowed: its vignette and grading are copied before the first write and put back when the edge
 * reaches zero or the component is disabled.
 */
#include "player/DamageFeedback.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"

namespace kestrel {

namespace {
constexpr float kMaxHitEdge = 0.9f;
/// The edge while down: the picture's rim all but red, inside a drained, darker picture.
constexpr float kDownEdge = 0.95f;
constexpr float kDownSaturation = -85.0f; ///< -100..100
constexpr float kDownExposure = -0.8f;    ///< stops
/// A wide, soft ring: the top and bottom of a wide screen tint too, not only its sides.
constexpr float kEdgeSmoothness = 0.85f;
} // namespace

// Drops the height and takes the angle from the sideways and forward parts of the offset. Looking
// along (0, 0, 1) with the source 5 units along +x gives right = 5 and ahead = 0, so 90.
float HitBearing(const Vec3& eye, const Vec3& forward, const Vec3& from) {
    const float fx = forward.x, fz = forward.z;
    const float flat = std::sqrt(fx * fx + fz * fz);
    const float dx = from.x - eye.x, dz = from.z - eye.z;
    // flat is a divisor below, and an offset of almost no length has no direction. The second
    // limit is a squared distance, so it means 0.0001 units.
    if (flat < 1e-5f || dx * dx + dz * dz < 1e-8f) return 0.0f;
    // Left-handed, y up: with forward (fx, fz) on the ground, right is (fz, -fx).
    const float ahead = (dx * fx + dz * fz) / flat;
    const float right = (dx * fz - dz * fx) / flat;
    return std::atan2(right, ahead) * kRad2Deg;
}

// Grows linearly up to the cap: 10 points give 0.3 + 0.25 = 0.55, and from 24 points on the result
// stays at 0.9.
float HitEdgeStrength(int32_t damage) {
    if (damage <= 0) return 0.0f;
    return std::min(kMaxHitEdge, 0.3f + static_cast<float>(damage) / 40.0f);
}

// Steps in at just over 0.15 instead of growing from nothing, and stays under 0.6. With lowHealth
// 35, health 7 gives 0.15 + 0.45 * 0.8 = 0.51. A lowHealth of 0 or less returns before the
// division.
float LowHealthEdge(int32_t health, float lowHealth) {
    if (health <= 0 || static_cast<float>(health) >= lowHealth) return 0.0f;
    return 0.15f + 0.45f * (1.0f - static_cast<float>(health) / lowHealth);
}

void DamageFeedback::Reflect(TypeInfo<DamageFeedback>& t) {
    t.field("view", &DamageFeedback::view);
    t.field("post", &DamageFeedback::post);
    t.field("markerPieces", &DamageFeedback::markerPieces);
    t.field("markerRadius", &DamageFeedback::markerRadius).doc("canvas units from the centre");
    t.field("markerArc", &DamageFeedback::markerArc).doc("degrees the pieces span");
    t.field("markerSeconds", &DamageFeedback::markerSeconds).doc("seconds a marker shows");
    t.field("markerColor", &DamageFeedback::markerColor);
    t.field("edgeSeconds", &DamageFeedback::edgeSeconds).doc("seconds the strongest hit's edge takes to fade");
    t.field("edgeColor", &DamageFeedback::edgeColor);
    t.field("lowHealth", &DamageFeedback::lowHealth).doc("health under which the edge stays on");
    t.field("hitAudio", &DamageFeedback::hitAudio);
    t.field("hitClip", &DamageFeedback::hitClip);
    t.field("hitVolume", &DamageFeedback::hitVolume).doc("0..1");
}

void DamageFeedback::Start() {
    pieceImages_.clear();
    for (const Ref<RectTransform>& piece : markerPieces)
        if (RectTransform* rt = piece.get()) pieceImages_.emplace_back(rt->gameObject().GetComponent<UiImage>());
    // Hides the pieces, whatever active state they started with.
    ShowMarker(0.0f);
}

void DamageFeedback::Hit(int32_t damage, const Vec3* from) {
    if (damage <= 0) return;
    // Taking the larger value keeps a graze from weakening the edge of a heavier hit that is still
    // fading.
    hitEdge_ = std::max(hitEdge_, HitEdgeStrength(damage));
    // A hit with a known source replaces the marker and restarts its time; one without leaves an
    // earlier marker running.
    if (from) {
        markerOn_ = true;
        markerFrom_ = *from;
        markerLeft_ = markerSeconds;
    }
    if (AudioSource* audio = hitAudio.get()) audio->PlayOneShot(hitClip, hitVolume);
}

// Only stores the values; the picture changes at the next Update.
void DamageFeedback::Track(int32_t health, bool downed) {
    down_ = downed;
    floorEdge_ = LowHealthEdge(health, lowHealth);
}

// With markerSeconds 1.5 and 0.3 s left, the factor is 0.4, so the default colour's 0.95 becomes
// 0.38. The guard also keeps the division from meeting a zero duration.
float DamageFeedback::markerAlpha() const {
    if (!markerOn_ || markerSeconds <= 0.0f) return 0.0f;
    // Full for the first half, then fading out.
    return markerColor.a * std::min(1.0f, 2.0f * markerLeft_ / markerSeconds);
}

void DamageFeedback::Update() {
    const float dt = world().time().deltaTime();
    // The fade is linear at a fixed rate, so weaker hits vanish sooner: at the default 0.7 s a
    // full 0.9 takes all of it, while 0.55 is gone after about 0.43 s.
    if (edgeSeconds > 0.0f) hitEdge_ = std::max(0.0f, hitEdge_ - dt * kMaxHitEdge / edgeSeconds);
    else hitEdge_ = 0.0f;
    // The down look needs its own value, since LowHealthEdge gives 0 at zero health.
    edge_ = down_ ? kDownEdge : std::max(hitEdge_, floorEdge_);

    if (markerOn_) {
        markerLeft_ -= dt;
        // Going down drops the marker for good, so it does not come back if the operator gets up
        // within its time.
        if (markerLeft_ <= 0.0f || down_) markerOn_ = false;
    }
    if (markerOn_) {
        // The marker turns with the view, so facing the shooter brings it to the top.
        if (const Camera* cam = view.get()) {
            const Transform& t = cam->transform();
            bearing_ = HitBearing(t.position(), t.forward(), markerFrom_);
        }
    }
    ShowMarker(markerAlpha());
    ApplyEffects();
}

void DamageFeedback::ShowMarker(float alpha) {
    const size_t n = markerPieces.size();
    for (size_t i = 0; i < n; ++i) {
        RectTransform* rt = markerPieces[i].get();
        if (!rt) continue;
        const bool shown = alpha > 0.0f;
        if (rt->gameObject().activeSelf() != shown) rt->gameObject().SetActive(shown);
        if (!shown) continue;
        // Runs from -0.5 to 0.5 across the pieces: five of them on a 40 degree arc sit at -20,
        // -10, 0, 10 and 20 degrees from the bearing. A single piece sits on the bearing itself,
        // which also avoids dividing by zero.
        const float share = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f : 0.0f;
        const float a = (bearing_ + share * markerArc) / kRad2Deg;
        // Sine for x and cosine for y puts 0 degrees at the top and turns clockwise, matching
        // HitBearing: 90 gives (markerRadius, 0), the right side.
        rt->anchoredPosition = Vec2{std::sin(a), std::cos(a)} * markerRadius;
        if (i < pieceImages_.size())
            if (UiImage* img = pieceImages_[i].get()) {
                // The middle of the arc is the brightest, so it reads as one mark pointing outward.
                const float centre = 1.0f - std::abs(share) * 0.8f;
                // The outermost pieces have a share of 0.5 either way and so get 0.6 of the alpha.
                img->color = Color{markerColor.r, markerColor.g, markerColor.b, alpha * centre};
            }
    }
}

void DamageFeedback::ApplyEffects() {
    PostEffects* effects = post.get();
    if (!effects) return;
    if (edge_ <= 0.0f && !down_) {
        GiveBackEffects();
        return;
    }
    PostProfile& profile = effects->profile;
    // A profile swapped in meanwhile (night vision) is the camera's look from now on: it is what
    // goes back when the edge is gone.
    if (holding_ && profile.name != savedName_) holding_ = false;
    // Copied only when not already holding; copying on later frames would save this component's
    // own red edge as the camera's look.
    if (!holding_) {
        savedName_ = profile.name;
        savedVignette_ = profile.vignette;
        savedGrading_ = profile.colorGrading;
        holding_ = true;
    }
    profile.vignette.enabled = true;
    profile.vignette.color = edgeColor;
    profile.vignette.intensity = edge_;
    profile.vignette.smoothness = kEdgeSmoothness;
    profile.vignette.center = {0.5f, 0.5f};
    // Starting from the saved grading each frame keeps the exposure offset below from adding up,
    // and removes the down look once the operator is up while the edge still shows.
    profile.colorGrading = savedGrading_;
    if (down_) {
        profile.colorGrading.enabled = true;
        profile.colorGrading.saturation = kDownSaturation;
        profile.colorGrading.exposure = savedGrading_.exposure + kDownExposure;
    }
}

// Does nothing unless a copy is held, so ApplyEffects can call it on each quiet frame without
// overwriting the profile with stale settings.
void DamageFeedback::GiveBackEffects() {
    if (!holding_) return;
    if (PostEffects* effects = post.get()) {
        effects->profile.vignette = savedVignette_;
        effects->profile.colorGrading = savedGrading_;
    }
    holding_ = false;
}

// Puts the camera's look back and hides the marker at once, without waiting for the edge to fade.
void DamageFeedback::OnDisable() {
    GiveBackEffects();
    ShowMarker(0.0f);
}

} // namespace kestrel
