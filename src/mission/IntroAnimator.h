#pragma once
// Sits beside an animator of the intro set, so that the set's animation can call back into the
// intro that plays it (the operator taking the rope).
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class IntroAnimator final : public Component {
public:
    /// Animation event: the intro among this object's parents lets the arms take the rope.
    void RappelDown();
    static void Reflect(TypeInfo<IntroAnimator>& t);
};

} // namespace kestrel
