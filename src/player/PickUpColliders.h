#pragma once
// Marks an object the operator can kick: looking at it within reach shows the kick prompt.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class PickUpColliders final : public Component {
public:
    bool KickCollider = false;

    static void Reflect(TypeInfo<PickUpColliders>& t);
};

} // namespace kestrel
