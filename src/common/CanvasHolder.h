#pragma once
// The sight-dot overlay: one dot per point sight (1 ACOG, 2 red dot, 3 holographic), shown by the gun
// while it aims through that sight.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class CanvasHolder final : public Component {
public:
    Ref<GameObject> AcogDot;
    Ref<GameObject> RDSDot;
    Ref<GameObject> HoloDot;

    void Awake() override;
    static void Reflect(TypeInfo<CanvasHolder>& t);

    /// Shows the dot of sight `i` (1-3); other values show nothing. The others stay as they are.
    void EnableDot(int32_t i);
    /// Hides all three.
    void DisableDot();
};

} // namespace kestrel
