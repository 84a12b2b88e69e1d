#pragma once
// A tripwire trap of the map: behaves as a mine, under its own name.
#include "weapons/TrapCharge.h"

namespace kestrel {

class WireTrap final : public TrapCharge {
public:
    static void Reflect(TypeInfo<WireTrap>& t);
};

} // namespace kestrel
