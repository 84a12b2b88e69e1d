#pragma once
// A destructible mesh with hit points: damage wears them down, and at zero the object's mesh breaks
// into pieces that fly apart and shrink away, and the object is removed. The mesh is cut into its
// pieces when the object wakes (while the level loads) and they wait hidden, so breaking it in play
// builds nothing.
#include <memory>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/fx/Shatter.h"

namespace kestrel {

template <class T> class TypeInfo;
class MeshRenderer;
class ShatterPieces;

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
    /// The pieces waiting for the break (hidden), or flying after it; null for an object without a mesh.
    ShatterPieces* pieces() const;

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<MeshDestroy>& t);

private:
    MeshRenderer* Renderer() const;
    /// Cuts the renderer's current mesh into a hidden set of pieces (replacing an older cut).
    void Cut(MeshRenderer& renderer);
    /// The height of the ground just below the placed pieces, where they land; far below when none.
    float FloorUnder(std::span<const ShatterPiece> pieces) const;

    bool broken_ = false;
    Ref<ShatterPieces> pieces_;
    /// The mesh the pieces were cut from: a mesh swapped in later is cut again when it breaks.
    std::shared_ptr<const MeshData> cutFrom_;
};

} // namespace kestrel
