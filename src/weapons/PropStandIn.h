#pragma once
// Stand-in for a loose prop (`Props`) until the world issue brings it: counts knock-backs.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class PropStandIn final : public Component {
public:
    int32_t knockBacks = 0;

    void KnockBack() { ++knockBacks; }

    static void Reflect(TypeInfo<PropStandIn>& t);
};

} // namespace kestrel
