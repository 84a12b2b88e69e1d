#pragma once
// Anything that shows through thermal vision (hostiles, mostly): its highlight outline, hidden until the
// operator's thermal vision comes on and again when it goes off.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GameObject;
class World;
template <class T> class TypeInfo;

class ThermalVisionTargets final : public Component {
public:
    Ref<GameObject> Outline;

    /// Shows or hides the outline of every target in the loaded scenes.
    static void ShowAll(World& world, bool show);

    void Awake() override;
    static void Reflect(TypeInfo<ThermalVisionTargets>& t);
};

} // namespace kestrel
