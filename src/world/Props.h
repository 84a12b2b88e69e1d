#pragma once
// A loose prop, so far only counting the knock-backs it is given.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class Props final : public Component {
public:
    int32_t knockBacks = 0;

    void KnockBack() { ++knockBacks; }

    static void Reflect(TypeInfo<Props>& t);
};

} // namespace kestrel
