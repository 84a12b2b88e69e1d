#pragma once
// Keeps an object's world rotation as it was on creation, whatever its parent does (a compass card,
// a level bubble on a swaying gun).
#include "platform/core/Component.h"
#include "platform/math/Quat.h"

namespace kestrel {

template <class T> class TypeInfo;

class KeepGlobalRotation final : public Component {
public:
    /// World rotation taken on creation.
    Quat rot = Quat::Identity();

    void Awake() override;
    /// Late, so it wins over whatever turned the parent this frame.
    void LateUpdate() override;
    static void Reflect(TypeInfo<KeepGlobalRotation>& t);
};

} // namespace kestrel
