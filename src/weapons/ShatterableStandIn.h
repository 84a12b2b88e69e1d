#pragma once
// Stand-in for the mesh-shattering component of a destructible wall: adds up the damage it is dealt.
// The real one breaks its mesh into pieces once its hit points run out.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class ShatterableStandIn final : public Component {
public:
    float damageTaken = 0.0f;

    void Damage(float amount) { damageTaken += amount; }

    static void Reflect(TypeInfo<ShatterableStandIn>& t);
};

} // namespace kestrel
