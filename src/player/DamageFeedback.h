#pragma once
// What a hit looks and sounds like to the operator who takes it, beside the overlay's own clips: a
// red edge on the picture whose strength follows the damage and the health left, a marker on the side
// the shot came from, a hit sound, and a drained, dark picture while down. The operator reports each
// hit here; this component never changes health. It writes only the vignette and colour grading of
// the camera's effects while it shows something, and gives back what they were when it is done.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/PostProfile.h"

namespace kestrel {

class AudioSource;
class Camera;
class PostEffects;
class RectTransform;
class UiImage;
template <class T> class TypeInfo;

/// Degrees clockwise from straight ahead (0 ahead, 90 right, 180 behind, -90 left) at which a hit
/// from `from` reaches a viewer at `eye` looking along `forward`; only the heading counts, not the
/// height. A source on the viewer, or a view straight up or down, gives 0.
float HitBearing(const Vec3& eye, const Vec3& forward, const Vec3& from);

/// The red edge's strength (0..1) just after a hit of `damage` points: a graze shows, a heavy hit
/// nearly fills the edges.
float HitEdgeStrength(int32_t damage);

/// The edge's strength that stays while health is low: 0 from `lowHealth` up, rising as health falls.
float LowHealthEdge(int32_t health, float lowHealth);

class DamageFeedback final : public Component {
public:
    /// The first-person camera and its full-screen effects.
    Ref<Camera> view;
    Ref<PostEffects> post;
    /// The direction marker: pieces laid on an arc around the screen centre, on the side of the shot.
    std::vector<Ref<RectTransform>> markerPieces;
    float markerRadius = 190.0f;  ///< canvas units from the centre
    float markerArc = 40.0f;      ///< degrees the pieces span
    float markerSeconds = 1.5f;   ///< how long a marker shows, fading out
    Color markerColor{0.95f, 0.12f, 0.08f, 0.95f};
    /// The red edge: how long a hit's edge takes to fade, and its colour.
    float edgeSeconds = 0.7f;
    Color edgeColor{0.7f, 0.0f, 0.0f, 1.0f};
    /// Health under which the edge stays on, stronger as health falls.
    float lowHealth = 35.0f;
    /// The hit sound (a 2D source on the HUD, so it is the same whatever the operator faces).
    Ref<AudioSource> hitAudio;
    std::string hitClip = "Hit/Body";
    float hitVolume = 0.9f;

    /// A hit of `damage` points; `from` is where it came from when known (a shot, a blast).
    void Hit(int32_t damage, const Vec3* from);
    /// The operator's health and down state this frame (low health keeps the edge on).
    void Track(int32_t health, bool downed);

    /// What shows now, for tests: the edge's strength and the marker's bearing and opacity.
    float edge() const { return edge_; }
    float markerBearing() const { return bearing_; }
    float markerAlpha() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void Reflect(TypeInfo<DamageFeedback>& t);

private:
    void ShowMarker(float alpha);
    void ApplyEffects();
    void GiveBackEffects();

    float hitEdge_ = 0.0f;    ///< the last hit's edge, fading
    float floorEdge_ = 0.0f;  ///< low health's edge
    float edge_ = 0.0f;       ///< what is drawn: the larger of the two, or the down look
    bool down_ = false;
    bool markerOn_ = false;
    Vec3 markerFrom_;
    float markerLeft_ = 0.0f; ///< seconds
    float bearing_ = 0.0f;
    std::vector<Ref<UiImage>> pieceImages_;
    // The camera's own effects while this component paints over them.
    bool holding_ = false;
    std::string savedName_;
    VignetteSettings savedVignette_;
    ColorGradingSettings savedGrading_;
};

} // namespace kestrel
