#pragma once
// Stand-in for the drawn gun (`GunScript`) until the gun lands in this folder: the firing flag the
// body-camera effect reads.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class GunStandIn final : public Component {
public:
    bool IsShooting = false;

    static void Reflect(TypeInfo<GunStandIn>& t);
};

} // namespace kestrel
