#pragma once
// A push volume: while `ExplodeTrigger` is set (by scene or animation data), every body within the
// sphere collider's radius is thrown up and away from it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class SphereCollider;
template <class T> class TypeInfo;

class Force final : public Component {
public:
    /// Upward and outward speed given, metres per second.
    float ForceUp = 5.0f;
    float ForceSphere = 10.0f;
    bool ExplodeTrigger = false;
    /// Its radius is the push radius.
    Ref<SphereCollider> cc;

    void Update() override;
    static void Reflect(TypeInfo<Force>& t);
};

} // namespace kestrel
