#pragma once
// A destructible mesh with hit points: damage wears them down, and at zero the object's mesh breaks
// into pieces that fly apart and shrink away, and the object is removed.
#include "platform/core/Component.h"
#include "platform/fx/Shatter.h"

namespace kestrel {

template <class T> class TypeInfo;

class MeshDestroy final : public Component {
public:
    float hitPoints = 100.0f;
    /// How it breaks: piece count, push and lifetime come from data (flat: "pieces", "force",
    /// "pieceLifetime"); the seed is set from the object when it breaks.
    ShatterSettings shatter;
    bool destroyObject = true;   ///< false only hides the mesh (the object keeps its colliders)

    /// Takes `amount` hit points; breaks at zero or below. Ignored once broken.
    void Damage(float amount);
    /// As Damage, with the pieces pushed away from `point` (world).
    void DamageAt(float amount, const Vec3& point);
    /// Breaks now whatever the hit points.
    void BreakNow();
    void BreakFrom(const Vec3& point);
    bool broken() const { return broken_; }

    static void Reflect(TypeInfo<MeshDestroy>& t);

private:
    bool broken_ = false;
};

} // namespace kestrel
