#pragma once
// A supply bag left in the world: the first time this peer's operator walks into it, the operator's
// gun gets its spare magazines back and each of its gadgets one more. Each peer's copy is taken apart,
// so every operator can take each bag once; the bag stays.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class DetectObstruction;
template <class T> class TypeInfo;

class AmmoBag final : public Component {
public:
    bool IsTaken = false;
    /// The bag's volume, watching players.
    Ref<DetectObstruction> PlayerDetect;

    void Update() override;
    static void Reflect(TypeInfo<AmmoBag>& t);
};

} // namespace kestrel
