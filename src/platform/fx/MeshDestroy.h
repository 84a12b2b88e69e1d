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
    int32_t pieces = 8;          ///< roughly how many pieces
    float force = 4.0f;          ///< metres per second the pieces leave with
    float pieceLifetime = 2.0f;  ///< seconds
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
