#pragma once
// A thrown gadget with a fuse its thrower may set: the operator cooks a grenade in the hand and hands
// it what is left as its fuse. The gadget (in weapons/) derives from this, so the operator beneath it
// sets the fuse without including it.
#include "platform/core/Component.h"

namespace kestrel {

class Fuse : public Component {
public:
    /// Seconds from the gadget's start to its blast.
    float timer = 2.0f;
};

} // namespace kestrel
