#pragma once
// A mesh drawn with a material: a greybox primitive described by its fields, or mesh data given by
// code (combined walls, shattered pieces, imported shapes).
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/MeshData.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;

enum class PrimitiveShape : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad, Extrusion, Custom };

/// The object-space mesh of a primitive (empty for Extrusion and Custom, which need more than sizes).
MeshData BuildPrimitive(PrimitiveShape shape, const Vec3& size, float radius, float height);

class MeshRenderer final : public RenderComponent {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Vec3 size{1, 1, 1};          ///< metres: box edges; plane and quad use x and y (plane: x by z)
    float radius = 0.5f;         ///< metres: sphere, capsule, cylinder
    float height = 2.0f;         ///< metres: capsule, cylinder, extrusion
    std::vector<Vec2> outline;   ///< extrusion corners (x, z), metres
    /// Name of a greybox material ("wall", "door", "glass", ...); see GreyboxMaterials.
    std::string material = "wall";
    /// Replaces the material's colour when its alpha is above 0.
    Color color{0, 0, 0, 0};
    Color emission{0, 0, 0, 0};  ///< replaces the material's emission when its alpha is above 0
    bool castShadows = true;

    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<MeshRenderer>& t);

    /// Draws `mesh` instead of a primitive (object space). Shared: the renderer keeps a reference.
    void SetMesh(std::shared_ptr<const MeshData> mesh);
    /// The mesh as drawn, in object space (built on demand for primitives).
    std::shared_ptr<const MeshData> Mesh();
    /// Uses a material made by code (a screen showing a render texture) instead of the named one.
    void SetMaterial(MaterialHandle handle) { explicitMaterial_ = handle; }
    /// Object-space box of the mesh.
    Bounds LocalBounds();

    /// Drops the GPU mesh (the renderer is going away); the next draw uploads it again.
    void ForgetGpuMesh() { handle_ = {}; }

    // Static batching, set by the render service.
    int staticBatch_ = -1;

private:
    struct Key {
        PrimitiveShape shape;
        Vec3 size;
        float radius, height;
        size_t outlineHash;
        const MeshData* custom;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey() const;
    bool EnsureMesh(RenderService& service);

    std::shared_ptr<const MeshData> custom_;
    std::shared_ptr<const MeshData> mesh_;
    Bounds localBounds_;
    MeshHandle handle_;
    Key builtKey_{};
    bool built_ = false;
    MaterialHandle explicitMaterial_;
};

} // namespace kestrel
