#pragma once
// A world-owned subsystem (physics, navigation, rooms, store, audio, ...). The world calls the hooks
// in the order the services were added, so the order is fixed by whoever builds the world.

namespace kestrel {

class World;

class Service {
public:
    virtual ~Service() = default;
    /// Before the components' FixedUpdate of each fixed step.
    virtual void OnBeforeFixedStep(World&) {}
    /// After the components' FixedUpdate of each fixed step (physics steps and dispatches here).
    virtual void OnFixedStep(World&) {}
    /// Once a frame before the components' Update (input backends, network receive).
    virtual void OnFrameBegin(World&) {}
    /// Once a frame after Update and before LateUpdate (animation).
    virtual void OnAfterUpdate(World&) {}
    /// Once a frame after LateUpdate and deferred destruction (store flush, network send).
    virtual void OnFrameEnd(World&) {}
    /// After a scene has finished loading (store flush, navmesh bake).
    virtual void OnSceneLoaded(World&) {}
    /// When the world shuts down (store flush, disconnect).
    virtual void OnQuit(World&) {}
};

} // namespace kestrel
