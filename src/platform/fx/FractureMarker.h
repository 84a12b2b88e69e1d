#pragma once
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;
class GameObject;

/// Marks an object that blasts remove (grenades and breach charges destroy it when their blast
/// reaches one of its colliders).
class FractureMarker final : public Component {
public:
    /// The marker on `object` or its nearest parent; null when none.
    static FractureMarker* InParents(GameObject& object);
    /// Removes the marked object (at the end of the frame).
    void Fracture();
    void Awake() override;
    static void Reflect(TypeInfo<FractureMarker>& t);
};

} // namespace kestrel
