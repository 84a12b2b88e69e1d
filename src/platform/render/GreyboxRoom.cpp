/*
 * Fills scenes with draw items, lights and particle emitters, either as a furnished room or as a
 * random field of objects. Both build functions go through Builder, which creates meshes and
 * materials on the renderer and records their handles in the scene so that Release can destroy
 * them. Static pieces are queued and reach the draw list only in Flush, while dynamic ones are
 * added at once. Release needs the renderer that the scene was built with.
 */
#include "platform/render/GreyboxRoom.h"

#include <map>
#include <string>

#include "platform/render/CameraMath.h"
#include "platform/render/GreyboxMaterials.h"
#include "platform/render/MeshGen.h"
#include "platform/render/StaticBatch.h"

namespace kestrel {
namespace {

// Writes into the scene it refers to, so that scene must outlive it. staticMeshes, pendingStatic
// and staticMaterial grow together, one entry per Static call, and Flush pairs them by index.
struct Builder {
    Renderer& r;
    GreyboxScene& scene;
    std::map<std::string, MaterialHandle> materials;
    std::vector<MeshData> staticMeshes; // kept alive until batched
    std::vector<BatchSource> statics;
    std::vector<std::pair<size_t, Matrix4>> pendingStatic;
    std::vector<MaterialHandle> staticMaterial;

    // Creates a material at its first use and returns the cached handle afterwards, so a name
    // shared by many objects costs one material. An unknown name gets a default MaterialDesc,
    // cached in the same way.
    MaterialHandle Material(const std::string& name) {
        auto it = materials.find(name);
        if (it != materials.end()) return it->second;
        const MaterialDesc* d = FindGreyboxMaterial(name);
        MaterialHandle h = r.CreateMaterial(d ? *d : MaterialDesc{});
        scene.materials.push_back(h);
        materials.emplace(name, h);
        return h;
    }
    MeshHandle Mesh(const MeshData& data) {
        MeshHandle h = r.CreateMesh(data);
        scene.meshes.push_back(h);
        return h;
    }
    void Dynamic(const MeshData& data, const Matrix4& world, const std::string& material, bool shadows = true) {
        DrawItem d;
        d.mesh = Mesh(data);
        d.material = Material(material);
        d.world = world;
        d.bounds = TransformBounds(data.ComputeBounds(), world);
        d.castShadows = shadows;
        scene.draws.push_back(d);
    }
    // Stores an index, not a pointer, because a later push_back may reallocate staticMeshes; Flush
    // takes the addresses once the list has stopped growing.
    void Static(MeshData data, const Matrix4& world, const std::string& material) {
        staticMeshes.push_back(std::move(data));
        pendingStatic.push_back({staticMeshes.size() - 1, world});
        staticMaterial.push_back(Material(material));
    }
    void Box(const Vec3& centre, const Vec3& size, const std::string& material, bool isStatic = true,
             const Quat& rot = Quat::Identity()) {
        Matrix4 m = Matrix4::TRS(centre, rot, Vec3::One());
        if (isStatic) Static(meshgen::Box(size), m, material);
        else Dynamic(meshgen::Box(size), m, material);
    }
    // Turns the queued pieces into draw items, merged or one each. Call it once, after the last
    // Static call: a piece queued later would not be drawn, and a second call would draw the
    // earlier ones twice, since the queues are not emptied.
    void Flush(bool batch) {
        for (size_t i = 0; i < pendingStatic.size(); ++i) {
            BatchSource s;
            s.mesh = &staticMeshes[pendingStatic[i].first];
            s.world = pendingStatic[i].second;
            s.material = staticMaterial[i];
            statics.push_back(s);
        }
        if (batch) {
            for (StaticBatch& b : BuildStaticBatches(statics)) {
                DrawItem d;
                d.mesh = Mesh(b.mesh);
                d.material = b.material;
                // The batch brings its own bounds and d.world stays at its default, unlike the
                // unbatched branch, which passes on each piece's transform.
                d.bounds = b.bounds;
                d.castShadows = b.castShadows;
                scene.draws.push_back(d);
            }
        } else {
            for (const BatchSource& s : statics) {
                DrawItem d;
                d.mesh = Mesh(*s.mesh);
                d.material = s.material;
                d.world = s.world;
                d.bounds = TransformBounds(s.mesh->ComputeBounds(), s.world);
                scene.draws.push_back(d);
            }
        }
    }
};

// A wall along x or z from `a` to `b` (on the floor), with optional openings given as
// (offset from a, width, bottom, top) in metres.
struct Opening {
    float offset, width, bottom, top;
};

// Walks from a to c and fills what the openings leave free. Openings must be sorted by offset and
// must not overlap, because the cursor jumps to each one's far edge. A wall 12 long with a door
// {3.0, 1.1, 0, 2.1} gives a full-height piece from 0 to 3, a lintel between heights 2.1 and 3,
// and a full-height piece from 4.1 to 12. The end points must differ, as the direction is divided
// by the length.
void Wall(Builder& b, Vec3 a, Vec3 c, float height, float thickness, std::vector<Opening> openings) {
    Vec3 dir = c - a;
    float length = dir.Magnitude();
    dir = dir / length;
    // The boxes are not rotated, so a wall must follow an axis; this picks which side of the box
    // takes the length.
    const bool alongX = std::fabs(dir.x) > 0.5f;
    auto piece = [&](float from, float to, float y0, float y1) {
        // Drops empty pieces, such as the one below a door whose bottom is 0.
        if (to - from < 1e-3f || y1 - y0 < 1e-3f) return;
        Vec3 centre = a + dir * ((from + to) * 0.5f) + Vec3{0, (y0 + y1) * 0.5f, 0};
        Vec3 size = alongX ? Vec3{to - from, y1 - y0, thickness} : Vec3{thickness, y1 - y0, to - from};
        b.Box(centre, size, "wall");
    };
    float cursor = 0.0f;
    for (const Opening& o : openings) {
        piece(cursor, o.offset, 0.0f, height);
        piece(o.offset, o.offset + o.width, 0.0f, o.bottom);
        piece(o.offset, o.offset + o.width, o.top, height);
        cursor = o.offset + o.width;
    }
    piece(cursor, length, 0.0f, height);
}

} // namespace

void GreyboxScene::Simulate(float dt) {
    for (Emitter& e : emitters) e.sim.Simulate(dt, e.world);
}

// Lists are appended, but the environment replaces the one in the frame, so with several scenes
// the last one appended decides it.
void GreyboxScene::AppendTo(RenderFrame& frame) const {
    frame.cameras.push_back(camera);
    frame.draws.insert(frame.draws.end(), draws.begin(), draws.end());
    frame.lights.insert(frame.lights.end(), lights.begin(), lights.end());
    frame.environment = environment;
    frame.texts.insert(frame.texts.end(), texts.begin(), texts.end());
    for (const Line& l : lines) frame.AddLine(l.points, l.style);
    for (const Emitter& e : emitters) frame.AddParticles(e.sim, e.world, 0);
}

// Draw items are dropped too because they hold the handles just destroyed. The handle lists end up
// empty, so a second call destroys nothing.
void GreyboxScene::Release(Renderer& renderer) {
    for (MeshHandle m : meshes) renderer.DestroyMesh(m);
    for (MaterialHandle m : materials) renderer.DestroyMaterial(m);
    meshes.clear();
    materials.clear();
    draws.clear();
}

GreyboxScene BuildGreyboxRoom(Renderer& renderer, bool batchStatic) {
    GreyboxScene scene;
    Builder b{renderer, scene, {}, {}, {}, {}, {}};
    const float W = 12.0f, D = 10.0f, H = 3.0f, T = 0.2f;

    // Ground outside, floor inside (slightly raised so the two never fight for depth).
    b.Static(meshgen::Plane(80, 80), Matrix4::Translate({0, -0.01f, 0}), "ground");
    // The box is 0.1 thick and centred at -0.04, so its top lies at 0.01, 2 cm above the ground
    // plane.
    b.Static(meshgen::Box({W, 0.1f, D}), Matrix4::Translate({0, -0.05f + 0.01f, 0}), "floor");

    // Walls: a door in the south wall, a window in the east wall, a wide opening west.
    Wall(b, {-W / 2, 0, -D / 2}, {W / 2, 0, -D / 2}, H, T, {{3.0f, 1.1f, 0.0f, 2.1f}});
    Wall(b, {-W / 2, 0, D / 2}, {W / 2, 0, D / 2}, H, T, {{7.0f, 2.6f, 1.0f, 2.3f}});
    // This opening spans z from -2.5 to 1.0 and y from 0.9 to 2.4; the glass and sill below repeat
    // these numbers and must move with it.
    Wall(b, {W / 2, 0, -D / 2}, {W / 2, 0, D / 2}, H, T, {{2.5f, 3.5f, 0.9f, 2.4f}});
    Wall(b, {-W / 2, 0, -D / 2}, {-W / 2, 0, D / 2}, H, T, {{6.0f, 2.2f, 0.0f, 2.4f}});

    // Ceiling beams: they throw stripes of shadow so the sun's direction reads.
    for (int i = 0; i < 4; ++i) b.Box({-4.5f + 3.0f * float(i), H - 0.15f, 0}, {0.3f, 0.3f, D}, "frame");

    // The door: a dark frame and an ajar panel with a handle.
    const float doorX = -W / 2 + 3.0f;
    // The posts stand just outside the 1.1 wide opening, and the head piece reaches their outer
    // edges: 0.1 + 1.1 + 0.1 = 1.3.
    b.Box({doorX - 0.05f, 1.1f, -D / 2}, {0.1f, 2.2f, 0.3f}, "frame");
    b.Box({doorX + 1.15f, 1.1f, -D / 2}, {0.1f, 2.2f, 0.3f}, "frame");
    b.Box({doorX + 0.55f, 2.15f, -D / 2}, {1.3f, 0.1f, 0.3f}, "frame");
    {
        Quat open = Quat::Euler(0, -35, 0);
        Vec3 hinge{doorX, 0, -D / 2 + 0.05f};
        // Rotating the offset as well as the box makes the panel swing about its edge: it is 1.0
        // wide, so its centre is 0.5 from the hinge. The handles follow in the same way.
        Vec3 centre = hinge + open * Vec3{0.5f, 1.0f, 0};
        b.Box(centre, {1.0f, 2.0f, 0.06f}, "door", false, open);
        b.Box(hinge + open * Vec3{0.85f, 1.0f, 0.07f}, {0.12f, 0.04f, 0.06f}, "metal", false, open);
        b.Box(hinge + open * Vec3{0.85f, 1.0f, -0.07f}, {0.12f, 0.04f, 0.06f}, "metal", false, open);
    }

    // Window glass and its sill in the east wall.
    b.Box({W / 2, 1.65f, -D / 2 + 2.5f + 1.75f}, {0.04f, 1.5f, 3.5f}, "glass", false);
    b.Box({W / 2 - 0.05f, 0.88f, -D / 2 + 4.25f}, {0.35f, 0.06f, 3.6f}, "frame");

    // Props: crate stacks, barrels, an L-shaped counter, a pillar, figures.
    b.Box({-4.2f, 0.5f, 3.2f}, {1, 1, 1}, "crate", false);
    b.Box({-3.1f, 0.5f, 3.4f}, {1, 1, 1}, "crate", false, Quat::Euler(0, 20, 0));
    b.Box({-3.8f, 1.4f, 3.3f}, {0.8f, 0.8f, 0.8f}, "crate", false, Quat::Euler(0, -10, 0));
    b.Box({3.5f, 0.35f, -3.8f}, {1.4f, 0.7f, 0.9f}, "crate", false);
    for (int i = 0; i < 3; ++i)
        b.Dynamic(meshgen::Cylinder(0.32f, 0.95f, 20), Matrix4::Translate({4.7f - 0.7f * float(i), 0.475f, 3.9f}), "barrel");
    {
        const Vec2 l[] = {{0, 0}, {3.0f, 0}, {3.0f, 0.7f}, {0.7f, 0.7f}, {0.7f, 2.2f}, {0, 2.2f}};
        b.Static(meshgen::ExtrudedPolygon(l, 1.0f), Matrix4::Translate({0.2f, 0, 1.2f}), "counter");
        // The slab covers the 3.0 by 0.7 arm of the L with 0.05 to spare on each side, and its
        // underside sits at 1.0, the counter's height.
        b.Static(meshgen::Box({3.1f, 0.06f, 0.8f}), Matrix4::Translate({1.7f, 1.03f, 1.55f}), "metal");
    }
    b.Static(meshgen::Cylinder(0.35f, H, 24), Matrix4::Translate({-1.5f, H / 2, -1.0f}), "frame");
    b.Dynamic(meshgen::Capsule(0.3f, 1.8f, 18, 5), Matrix4::Translate({2.2f, 0.9f, -1.6f}), "hostile");
    b.Dynamic(meshgen::Sphere(0.13f, 16, 8), Matrix4::Translate({2.2f, 1.93f, -1.6f}), "hostile");
    b.Dynamic(meshgen::Capsule(0.3f, 1.8f, 18, 5), Matrix4::Translate({-4.6f, 0.9f, 1.2f}), "ally");
    b.Dynamic(meshgen::Sphere(0.4f, 20, 10), Matrix4::Translate({-0.3f, 0.4f, -3.4f}), "metal");
    // A hazard stripe on the floor by the counter and a lamp over it.
    b.Static(meshgen::Box({2.0f, 0.02f, 0.25f}), Matrix4::Translate({1.7f, 0.01f, 0.7f}), "hazard");
    // The lamp boxes cast no shadows; the matching point lights are placed 0.25 below their
    // centres further down.
    b.Dynamic(meshgen::Box({0.9f, 0.08f, 0.3f}), Matrix4::Translate({1.5f, H - 0.35f, 2.0f}), "lamp", false);
    b.Dynamic(meshgen::Box({0.9f, 0.08f, 0.3f}), Matrix4::Translate({-3.5f, H - 0.35f, -2.5f}), "lamp", false);
    // A wall screen (emissive) next to the exit sign.
    b.Dynamic(meshgen::Quad(1.2f, 0.7f), Matrix4::TRS({-1.0f, 1.7f, D / 2 - T / 2 - 0.01f}, Quat::Euler(0, 180, 0), Vec3::One()), "screen");
    b.Flush(batchStatic);

    // Lights: low afternoon sun, two warm lamps and a cool spot on the door.
    LightDesc sun;
    sun.type = LightType::Directional;
    sun.direction = Quat::Euler(48, -35, 0) * Vec3::Forward();
    sun.color = {1.0f, 0.95f, 0.85f, 1};
    sun.intensity = 0.85f;
    sun.shadows = true;
    sun.shadowStrength = 0.85f;
    scene.lights.push_back(sun);
    LightDesc lamp;
    lamp.type = LightType::Point;
    lamp.color = {1.0f, 0.8f, 0.55f, 1};
    lamp.intensity = 0.9f;
    lamp.range = 6.0f;
    lamp.position = {1.5f, H - 0.6f, 2.0f};
    scene.lights.push_back(lamp);
    lamp.position = {-3.5f, H - 0.6f, -2.5f};
    scene.lights.push_back(lamp);
    LightDesc spot;
    spot.type = LightType::Spot;
    spot.position = {doorX + 0.5f, H - 0.3f, -D / 2 + 1.6f};
    spot.direction = Vec3{0, -1, -0.6f}.Normalized();
    spot.spotAngle = 60.0f;
    spot.range = 6.0f;
    spot.color = {0.6f, 0.75f, 1.0f, 1};
    spot.intensity = 1.2f;
    scene.lights.push_back(spot);

    scene.environment.ambient = {0.42f, 0.44f, 0.50f, 1};
    scene.environment.sky = SkySettings::Day();
    scene.environment.fog.mode = FogMode::Linear;
    // Must come after the sky is set, so that distant ground fades into the horizon's colour.
    scene.environment.fog.color = scene.environment.sky.horizon;
    scene.environment.fog.start = 25.0f;
    scene.environment.fog.end = 70.0f;

    // The exit sign above the door, readable from inside the room.
    TextItem sign;
    sign.text = "EXIT";
    sign.world = Matrix4::TRS({doorX + 0.55f, 2.5f, -D / 2 + T / 2 + 0.02f}, Quat::Euler(0, 180, 0), Vec3::One());
    sign.characterSize = 0.3f;
    sign.color = {0.2f, 1.0f, 0.35f, 1};
    scene.texts.push_back(sign);
    // Dynamic still works after Flush because it writes to the draw list directly; Static would
    // not.
    b.Dynamic(meshgen::Box({0.8f, 0.36f, 0.04f}), Matrix4::Translate({doorX + 0.55f, 2.5f, -D / 2 + T / 2}), "frame", false);
    // Fields not set below carry over from the sign. The label hangs on the opposite wall, hence
    // the different rotation.
    TextItem label = sign;
    label.text = "KESTREL GREYBOX";
    label.world = Matrix4::TRS({-1.0f, 2.25f, D / 2 - T / 2 - 0.02f}, Quat::Identity(), Vec3::One());
    label.characterSize = 0.18f;
    label.color = {0.12f, 0.12f, 0.14f, 1};
    scene.texts.push_back(label);

    // A red laser from the hostile's hands across the room.
    GreyboxScene::Line laser;
    laser.points = {{2.0f, 1.3f, -1.4f}, {-5.8f, 1.1f, 2.2f}};
    laser.style.startWidth = laser.style.endWidth = 0.015f;
    laser.style.startColor = {1.0f, 0.1f, 0.1f, 0.9f};
    laser.style.endColor = {1.0f, 0.1f, 0.1f, 0.4f};
    laser.style.blend = BlendMode::Additive;
    scene.lines.push_back(laser);

    // Sparks from a broken lamp.
    GreyboxScene::Emitter sparks;
    ParticleSettings ps;
    ps.looping = true;
    ps.duration = 1.0f;
    ps.rateOverTime = 40.0f;
    ps.startLifetime = {0.4f, 0.9f};
    ps.startSpeed = {1.0f, 2.5f};
    ps.startSize = {0.04f, 0.08f};
    ps.gravityModifier = 0.6f;
    ps.angle = 35.0f;
    ps.startColor = {1.0f, 0.85f, 0.4f, 1};
    ps.startColorAlt = {1.0f, 0.5f, 0.1f, 1};
    ps.colorOverLifetime.keys = {{0.0f, Color::White()}, {1.0f, {1, 1, 1, 0}}};
    ps.sizeOverLifetime.keys = {{0.0f, 1.0f}, {1.0f, 0.3f}};
    sparks.sim = ParticleSimulation(ps);
    sparks.world = Matrix4::TRS({-3.5f, H - 0.4f, -2.5f}, Quat::Euler(70, 0, 0), Vec3::One());
    sparks.sim.Play();
    // Runs one second ahead before the first frame. That exceeds the longest lifetime of 0.9, so
    // the number of sparks has already levelled out when the scene is first drawn.
    for (int i = 0; i < 30; ++i) sparks.sim.Simulate(1.0f / 30.0f, sparks.world);
    scene.emitters.push_back(std::move(sparks));

    scene.camera.position = {-5.0f, 1.7f, -3.9f};
    scene.camera.rotation = Quat::Euler(12, 48, 0);
    scene.camera.desc.fieldOfView = 70.0f;
    scene.camera.desc.nearClip = 0.05f;
    scene.camera.desc.farClip = 200.0f;
    return scene;
}

// Equal arguments give an equal layout, because the random values come from one generator in a
// fixed order; an extra rand01 call shifts what is placed after it.
GreyboxScene BuildGreyboxField(Renderer& renderer, int objects, int pointLights, int particles, uint32_t seed) {
    GreyboxScene scene;
    Builder b{renderer, scene, {}, {}, {}, {}, {}};
    // Xorshift never leaves a state of zero, so the lowest bit is forced on. Seeds 6 and 7
    // therefore give the same scene.
    uint32_t rng = seed | 1u;
    auto rand01 = [&] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
        return float(rng >> 8) / 16777216.0f;
    };
    // These meshes are shared by all the objects; the size of each comes from its world matrix.
    const MeshHandle box = b.Mesh(meshgen::Box());
    const MeshHandle cylinder = b.Mesh(meshgen::Cylinder(0.5f, 1.0f, 16));
    const MeshHandle floor = b.Mesh(meshgen::Plane(120, 120));
    const char* materials[] = {"wall", "crate", "barrel", "door", "metal", "counter", "frame", "floor"};
    DrawItem ground;
    ground.mesh = floor;
    ground.material = b.Material("ground");
    ground.bounds = TransformBounds(Bounds({0, 0, 0}, {120, 0.01f, 120}), ground.world);
    scene.draws.push_back(ground);
    for (int i = 0; i < objects; ++i) {
        DrawItem d;
        const bool round = i % 5 == 0;
        d.mesh = round ? cylinder : box;
        d.material = b.Material(materials[i % 8]);
        // Braced lists evaluate left to right, which keeps the order of random draws fixed. A
        // cylinder uses one draw for its size, a box three.
        Vec3 size = round ? Vec3{0.7f, 1.0f + rand01(), 0.7f} : Vec3{0.4f + rand01() * 2.0f, 0.4f + rand01() * 2.5f, 0.3f + rand01() * 1.5f};
        Vec3 pos{(rand01() - 0.5f) * 60.0f, size.y * 0.5f, 2.0f + rand01() * 55.0f};
        d.world = Matrix4::TRS(pos, Quat::Euler(0, rand01() * 360.0f, 0), size);
        d.bounds = TransformBounds(Bounds({0, 0, 0}, {1, 1, 1}), d.world);
        scene.draws.push_back(d);
    }
    LightDesc sun;
    sun.type = LightType::Directional;
    sun.direction = Quat::Euler(50, -30, 0) * Vec3::Forward();
    sun.intensity = 0.7f;
    sun.shadows = true;
    scene.lights.push_back(sun);
    for (int i = 0; i < pointLights; ++i) {
        LightDesc l;
        l.type = LightType::Point;
        l.position = {(rand01() - 0.5f) * 40.0f, 2.5f, 4.0f + rand01() * 30.0f};
        l.color = {0.6f + 0.4f * rand01(), 0.6f + 0.4f * rand01(), 0.6f + 0.4f * rand01(), 1};
        l.range = 10.0f;
        l.intensity = 1.0f;
        scene.lights.push_back(l);
    }
    scene.environment.fog.mode = FogMode::Exponential;
    scene.environment.fog.density = 0.015f;
    GreyboxScene::Emitter e;
    ParticleSettings ps;
    ps.looping = true;
    ps.startLifetime = {2.0f};
    // The number alive settles at rate times lifetime: for 1000 particles, 500 per second living 2
    // seconds. maxParticles caps it at the same number.
    ps.rateOverTime = float(particles) / 2.0f;
    ps.maxParticles = particles;
    ps.startSpeed = {1.0f, 3.0f};
    ps.angle = 40.0f;
    ps.startSize = {0.2f};
    e.sim = ParticleSimulation(ps);
    e.world = Matrix4::TRS({0, 0.5f, 10}, Quat::Euler(-90, 0, 0), Vec3::One());
    e.sim.Play();
    // 150 steps make 2.5 seconds, longer than the 2 second lifetime, so the first frame already
    // carries the full particle load.
    for (int i = 0; i < 150; ++i) e.sim.Simulate(1.0f / 60.0f, e.world);
    scene.emitters.push_back(std::move(e));
    scene.camera.position = {0, 3.0f, -4.0f};
    scene.camera.rotation = Quat::Euler(12, 0, 0);
    scene.camera.desc.farClip = 150.0f;
    return scene;
}

} // namespace kestrel
