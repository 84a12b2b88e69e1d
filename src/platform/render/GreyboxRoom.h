#pragma once
// Sample content at the renderer level (no objects): a lit greybox room for the viewer, the
// screenshot test and the benchmark, and a large field of greybox objects for frame-time budgets.
#include <vector>

#include "platform/render/Renderer.h"

namespace kestrel {

struct GreyboxScene {
    std::vector<DrawItem> draws;
    std::vector<LightDesc> lights;
    Environment environment;
    std::vector<TextItem> texts;
    struct Line {
        std::vector<Vec3> points;
        LineItem style;
    };
    std::vector<Line> lines;
    struct Emitter {
        ParticleSimulation sim;
        Matrix4 world;
    };
    std::vector<Emitter> emitters;
    CameraView camera;

    std::vector<MeshHandle> meshes;
    std::vector<MaterialHandle> materials;

    /// Advances the particle emitters.
    void Simulate(float dt);
    /// Appends this scene to `frame` (the camera included).
    void AppendTo(RenderFrame& frame) const;
    void Release(Renderer& renderer);
};

/// A 12 x 10 m room with a door, a glass window, crates, barrels, a counter, a pillar, lamps, a sign,
/// a laser line and a spark emitter. Static parts are merged into batches when `batchStatic`.
GreyboxScene BuildGreyboxRoom(Renderer& renderer, bool batchStatic = true);

/// `objects` greybox objects (walls, crates, barrels, pillars) scattered over a floor in front of the
/// camera, `pointLights` point lights and one emitter that keeps about `particles` particles alive.
/// Every object is a separate draw item, as moving objects would be.
GreyboxScene BuildGreyboxField(Renderer& renderer, int objects, int pointLights, int particles, uint32_t seed = 7);

} // namespace kestrel
