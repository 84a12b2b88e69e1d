#pragma once
// A breakable wall or pane, so far only what shots and blasts ask of it: whether it is glass, and how
// often it was told to break.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class BreakableWall final : public Component {
public:
    /// A glass pane: shots and bullets break it.
    bool IsGlass = false;
    int32_t fragmentCalls = 0;

    void FragmentNow() { ++fragmentCalls; }

    static void Reflect(TypeInfo<BreakableWall>& t);
};

} // namespace kestrel
