#include "platform/fx/ShatterPieces.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/CameraMath.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderService.h"

namespace kestrel {

void ShatterPieces::Reflect(TypeInfo<ShatterPieces>& t) {
    t.field("material", &ShatterPieces::material);
    t.field("color", &ShatterPieces::color);
}

void ShatterPieces::SetPieces(std::vector<ShatterPiece> pieces) {
    meshes_.clear();
    for (ShatterPiece& p : pieces) meshes_.push_back(std::make_shared<const MeshData>(std::move(p.mesh)));
    simulation.pieces = std::move(pieces);
    simulation.age = 0.0f;
}

void ShatterPieces::Update() {
    simulation.Update(world().time().deltaTime());
    if (simulation.Done() && !gameObject().destroyPending()) world().Destroy(&gameObject());
}

void ShatterPieces::Collect(RenderContext& ctx) {
    const MaterialHandle mat = ctx.service.NamedMaterial(material, color);
    for (size_t i = 0; i < simulation.pieces.size() && i < meshes_.size(); ++i) {
        const ShatterPiece& p = simulation.pieces[i];
        if (p.scale <= 0.0f) continue;
        DrawItem d;
        d.mesh = ctx.service.MeshFor(meshes_[i]);
        d.material = mat;
        d.world = simulation.PieceMatrix(p);
        d.bounds = TransformBounds(meshes_[i]->ComputeBounds(), d.world);
        d.layer = uint32_t(gameObject().layer());
        ctx.frame.draws.push_back(d);
    }
}

} // namespace kestrel
