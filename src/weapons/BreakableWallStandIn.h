#pragma once
// Stand-in for a breakable wall or pane (`BreakableWall`) until the world issue brings it: whether it
// is glass and how often it was told to break.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class BreakableWallStandIn final : public Component {
public:
    /// A glass pane: shots and bullets break it.
    bool IsGlass = false;
    int32_t fragmentCalls = 0;

    void FragmentNow() { ++fragmentCalls; }

    static void Reflect(TypeInfo<BreakableWallStandIn>& t);
};

} // namespace kestrel
