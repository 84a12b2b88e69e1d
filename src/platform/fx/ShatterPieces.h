#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/fx/Shatter.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;

/// The flying pieces of a broken mesh; removes its object when they are gone. A breakable mesh keeps
/// its pieces here from load, hidden, so breaking it only places and throws them.
class ShatterPieces final : public RenderComponent {
public:
    ShatterSimulation simulation;
    std::string material = "wall";
    Color color{0, 0, 0, 0};

    /// Pieces that fly from now.
    void SetPieces(std::vector<ShatterPiece> pieces);
    /// Pieces cut from a mesh placed by `cutAt` (world), kept at rest until Launch.
    void Hold(std::vector<ShatterPiece> pieces, const Matrix4& cutAt, const Quat& cutTurn);
    /// Places the held pieces where the mesh is now (placed by `nowAt`, turned by `nowTurn`: a door may
    /// have swung since the cut) and throws them away from `impact` (world). Allocates nothing.
    void Launch(const Matrix4& nowAt, const Quat& nowTurn, const Vec3& impact);
    void Update() override;
    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<ShatterPieces>& t);

private:
    std::vector<std::shared_ptr<const MeshData>> meshes_;
    /// Where each held piece's centre was at the cut, world metres, and the cut's placement.
    std::vector<Vec3> rest_;
    Matrix4 cutAt_;
    Quat cutTurn_;
};

} // namespace kestrel
