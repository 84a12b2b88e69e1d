/*
 * Describes a drawable mesh to data, builds it on demand and adds it to the frame. Mesh() caches
 * the CPU mesh and its bounds under a key made from the shape fields, so the public fields can be
 * edited directly and the next request notices. EnsureMesh adds the GPU handle on top, and Collect
 * needs both before it can fill a draw item.
 */
#include "platform/render/MeshRenderer.h"

#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/render/CameraMath.h"
#include "platform/render/MeshGen.h"
#include "platform/render/RenderService.h"

KESTREL_ENUM(kestrel::PrimitiveShape, {"Box", kestrel::PrimitiveShape::Box}, {"Sphere", kestrel::PrimitiveShape::Sphere},
             {"Capsule", kestrel::PrimitiveShape::Capsule}, {"Cylinder", kestrel::PrimitiveShape::Cylinder},
             {"Plane", kestrel::PrimitiveShape::Plane}, {"Quad", kestrel::PrimitiveShape::Quad},
             {"Extrusion", kestrel::PrimitiveShape::Extrusion}, {"Custom", kestrel::PrimitiveShape::Custom})

namespace kestrel {

void MeshRenderer::Reflect(TypeInfo<MeshRenderer>& t) {
    t.field("shape", &MeshRenderer::shape);
    t.field("size", &MeshRenderer::size).doc("metres: box edges, plane x by z, quad x by y");
    t.field("radius", &MeshRenderer::radius).doc("metres: sphere, capsule, cylinder");
    t.field("height", &MeshRenderer::height).doc("metres: capsule, cylinder, extrusion");
    t.field("outline", &MeshRenderer::outline).doc("extrusion corners (x, z), metres");
    t.field("material", &MeshRenderer::material).doc("greybox material name");
    t.field("color", &MeshRenderer::color).doc("replaces the material colour when alpha > 0");
    t.field("emission", &MeshRenderer::emission).doc("replaces the emission when alpha > 0");
    t.field("castShadows", &MeshRenderer::castShadows);
}

MeshData BuildPrimitive(PrimitiveShape shape, const Vec3& size, float radius, float height) {
    switch (shape) {
    case PrimitiveShape::Box: return meshgen::Box(size);
    case PrimitiveShape::Sphere: return meshgen::Sphere(radius, 24, 12);
    case PrimitiveShape::Capsule: return meshgen::Capsule(radius, height, 20, 6);
    case PrimitiveShape::Cylinder: return meshgen::Cylinder(radius, height, 24);
    // Depth comes from z when it is positive and from y otherwise: size (10, 4, 6) gives a 10 by 6
    // plane, size (10, 4, 0) a 10 by 4 one.
    case PrimitiveShape::Plane: return meshgen::Plane(size.x, size.z > 0.0f ? size.z : size.y);
    case PrimitiveShape::Quad: return meshgen::Quad(size.x, size.y);
    case PrimitiveShape::Extrusion:
    case PrimitiveShape::Custom: break;
    }
    return {};
}

MeshRenderer::Key MeshRenderer::CurrentKey() const {
    // Starts from the corner count and folds the corners in order, so moving, adding or reordering
    // them is meant to change the key without keeping a copy of the outline.
    size_t h = outline.size();
    for (const Vec2& p : outline) h = h * 31 + std::hash<float>{}(p.x) * 7 + std::hash<float>{}(p.y);
    return {shape, size, radius, height, h, custom_.get()};
}

void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> mesh) {
    custom_ = std::move(mesh);
    shape = PrimitiveShape::Custom;
    // The key holds only the mesh's address, so setting the same pointer again would look
    // unchanged; this forces the bounds and the GPU handle to be renewed.
    built_ = false;
}

std::shared_ptr<const MeshData> MeshRenderer::Mesh() {
    const Key key = CurrentKey();
    if (built_ && key == builtKey_ && mesh_) return mesh_;
    RenderService* s = renderService();
    if (shape == PrimitiveShape::Custom) {
        mesh_ = custom_;
    } else if (shape == PrimitiveShape::Extrusion) {
        mesh_ = std::make_shared<const MeshData>(meshgen::ExtrudedPolygon(outline, height));
    } else if (s) {
        // Custom and Extrusion are taken out above because the service gets only sizes. Without a
        // service, the branch below builds the same primitive locally, so Mesh() and LocalBounds()
        // still work.
        mesh_ = s->Primitive(int(shape), size, radius, height);
    } else {
        mesh_ = std::make_shared<const MeshData>(BuildPrimitive(shape, size, radius, height));
    }
    localBounds_ = mesh_ ? mesh_->ComputeBounds() : Bounds{};
    builtKey_ = key;
    built_ = true;
    // Marks the GPU mesh as outdated. LocalBounds() may rebuild first and store the new key, after
    // which EnsureMesh finds nothing stale; the empty handle is what still makes it fetch a new
    // one.
    handle_ = {};
    return mesh_;
}

bool MeshRenderer::EnsureMesh(RenderService& service) {
    const bool stale = !built_ || !(CurrentKey() == builtKey_);
    if (stale || !handle_.valid()) {
        std::shared_ptr<const MeshData> m = Mesh();
        handle_ = service.MeshFor(m);
    }
    return handle_.valid();
}

Bounds MeshRenderer::LocalBounds() {
    Mesh();
    return localBounds_;
}

void MeshRenderer::Collect(RenderContext& ctx) {
    if (staticBatch_ >= 0) return; // drawn by its batch
    if (!EnsureMesh(ctx.service)) return;
    DrawItem d;
    d.mesh = handle_;
    // A material set by code wins outright: the name, `color` and `emission` fields then have no
    // effect.
    d.material = explicitMaterial_.valid() ? explicitMaterial_ : ctx.service.NamedMaterial(material, color, emission);
    d.world = ctx.WorldMatrix(*this);
    // `localBounds_` is filled by Mesh(), so this has to come after EnsureMesh.
    d.bounds = TransformBounds(localBounds_, d.world);
    d.layer = uint32_t(gameObject().layer());
    d.castShadows = castShadows;
    ctx.frame.draws.push_back(d);
}

} // namespace kestrel
