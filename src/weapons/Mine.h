#pragma once
// A trap of the map known as a mine: the same charge and wire as a wire trap, under the name the gun's
// hits on "Mine" colliders and the gadgets look for.
#include "weapons/TrapCharge.h"

namespace kestrel {

class Mine final : public TrapCharge {
public:
    static void Reflect(TypeInfo<Mine>& t);
};

} // namespace kestrel
