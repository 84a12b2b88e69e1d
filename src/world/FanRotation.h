#pragma once
// A spinning fan blade: turns about its own up axis by `spinSpeed` degrees every frame. The step is
// per frame, not per second, so a faster screen spins it faster, as it always has.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class FanRotation final : public Component {
public:
    /// Degrees a frame.
    float spinSpeed = 10.0f;

    void Update() override;
    static void Reflect(TypeInfo<FanRotation>& t);
};

} // namespace kestrel
