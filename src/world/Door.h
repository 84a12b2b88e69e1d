#pragma once
// What a door leaf tells those who meet it: the angle it rests at once pushed aside. It does nothing
// itself; the leaf turns on its hinge joint.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class Door final : public Component {
public:
    /// Degrees about the hinge.
    float disarmRotation = 0.0f;

    static void Reflect(TypeInfo<Door>& t);
};

} // namespace kestrel
