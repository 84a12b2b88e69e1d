#pragma once
// Stand-in for the operator's movement controller (`FirstPersonBody`) as the gun sway reads it: the
// body's velocity in its own axes.
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class BodyStandIn final : public Component {
public:
    /// Metres per second, in the body's local axes.
    Vec3 relativeMovementUpdate;

    static void Reflect(TypeInfo<BodyStandIn>& t);
};

} // namespace kestrel
