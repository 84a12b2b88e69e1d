#pragma once
// Marks an object as part of a detector above it, so whatever hits the part can find the detector.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class DetectObstruction;
template <class T> class TypeInfo;

class DetectObstructionChild final : public Component {
public:
    /// The detector above this object; found on creation when the scene leaves it unset.
    Ref<DetectObstruction> detectObstruction;

    void Awake() override;

    static void Reflect(TypeInfo<DetectObstructionChild>& t);
};

} // namespace kestrel
