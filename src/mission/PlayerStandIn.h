#pragma once
// Stand-in for the local operator until the mission is wired to the real `Player`: only what the
// out-of-bounds volume calls of it. The real operator's `DieOutOfBounds` has the same name.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class PlayerStandIn final : public Component {
public:
    /// Times the operator died out of bounds.
    int32_t outOfBoundsDeaths = 0;

    void DieOutOfBounds() { ++outOfBoundsDeaths; }

    static void Reflect(TypeInfo<PlayerStandIn>& t);
};

} // namespace kestrel
