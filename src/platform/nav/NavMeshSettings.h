#pragma once
// A scene's navigation settings: put one on any object of a scene to have its mesh baked with these
// values. Scenes without one (and without agents) get no mesh.
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/nav/NavBakeSettings.h"

namespace kestrel {

template <class T> class TypeInfo;

class NavMeshSettings final : public Component {
public:
    /// Agent size, climb, slope and voxel size of the bake (data names them flat); the rest of the
    /// bake's knobs stay at their defaults.
    NavBakeSettings bake;
    /// Layers whose static colliders are baked.
    LayerMask layers = LayerMask::Everything();

    const NavBakeSettings& ToBakeSettings() const { return bake; }
    static void Reflect(TypeInfo<NavMeshSettings>& t);
};

} // namespace kestrel
