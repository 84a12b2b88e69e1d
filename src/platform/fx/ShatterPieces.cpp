/*
 * Keeps a set of cut pieces, places and throws them, then steps and draws them until they are
 * gone. Hold remembers where the pieces were at the cut, Launch carries them to the mesh's current
 * placement, and Update and Collect do the work of each frame. The piece list, meshes_ and rest_
 * share one index, so they must be filled together and in the same order.
 */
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
    // Each mesh moves out of its piece into shared ownership; from here on the piece's own mesh is
    // not used, and drawing goes through meshes_.
    for (ShatterPiece& p : pieces) meshes_.push_back(std::make_shared<const MeshData>(std::move(p.mesh)));
    simulation.pieces = std::move(pieces);
    simulation.age = 0.0f;
}

void ShatterPieces::Hold(std::vector<ShatterPiece> pieces, const Matrix4& cutAt, const Quat& cutTurn) {
    rest_.clear();
    // Copied before SetPieces takes the vector.
    for (const ShatterPiece& p : pieces) rest_.push_back(p.position);
    cutAt_ = cutAt;
    cutTurn_ = cutTurn;
    SetPieces(std::move(pieces));
}

void ShatterPieces::Launch(const Matrix4& nowAt, const Quat& nowTurn, const Vec3& impact) {
    // Undoes the placement at the cut, then applies the current one. If the mesh only slid from x
    // = 1 to x = 3, each piece shifts by 2.
    const Matrix4 moved = nowAt * cutAt_.Inverse();
    // Piece vertices already contain the rotation at the cut, so only the turn since then is
    // added.
    const Quat turned = (nowTurn * cutTurn_.Inverse()).Normalized();
    for (size_t i = 0; i < simulation.pieces.size() && i < rest_.size(); ++i) {
        simulation.pieces[i].position = moved.MultiplyPoint3x4(rest_[i]);
        simulation.pieces[i].rotation = turned;
    }
    // Comes after the placing, since each direction is taken from the piece's position relative to
    // the impact.
    LaunchPieces(simulation.pieces, impact, simulation.settings);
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
