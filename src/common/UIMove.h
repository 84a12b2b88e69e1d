#pragma once
// An up-and-down bob of an interface element (an arrow over the start room, a prompt).
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class UIMove final : public Component {
public:
    /// Height of the bob either way, local units.
    float YMove = 0.0f;
    /// Radians of bob phase per second.
    float Speed = 10.0f;
    /// The rest position, local, taken on creation.
    Vec3 pos;
    /// Current phase, radians.
    float angle = 0.0f;

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<UIMove>& t);
};

} // namespace kestrel
