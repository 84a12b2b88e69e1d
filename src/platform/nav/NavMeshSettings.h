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
    /// Metres.
    float agentRadius = 0.4f;
    /// Metres.
    float agentHeight = 1.8f;
    /// Highest step walked up, metres.
    float maxClimb = 0.4f;
    /// Steepest walkable slope, degrees.
    float maxSlope = 45.0f;
    /// Voxel size, metres.
    float cellSize = 0.2f;
    /// Voxel height, metres.
    float cellHeight = 0.1f;
    /// Layers whose static colliders are baked.
    LayerMask layers = LayerMask::Everything();

    NavBakeSettings ToBakeSettings() const;
    static void Reflect(TypeInfo<NavMeshSettings>& t);
};

} // namespace kestrel
