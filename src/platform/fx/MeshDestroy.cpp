/*
 * Wears down hit points and, when they run out, swaps the object's mesh for pieces cut beforehand.
 * Awake cuts the mesh into an inactive object holding a ShatterPieces; every way of breaking ends
 * in BreakFrom, which settles the pieces' settings, launches them and activates that object. The
 * broken_ flag makes the break happen once and tells OnDestroy whether the pieces are still
 * waiting or already on their own.
 */
#include "platform/fx/MeshDestroy.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/ShatterPieces.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/MeshRenderer.h"

namespace kestrel {

void MeshDestroy::Reflect(TypeInfo<MeshDestroy>& t) {
    t.field("hitPoints", &MeshDestroy::hitPoints);
    t.field("pieces", &MeshDestroy::shatter, &ShatterSettings::pieces).doc("roughly how many pieces");
    t.field("force", &MeshDestroy::shatter, &ShatterSettings::force).doc("metres per second");
    t.field("pieceLifetime", &MeshDestroy::shatter, &ShatterSettings::lifetime).doc("seconds");
    t.field("destroyObject", &MeshDestroy::destroyObject);
    t.invokable("Damage", &MeshDestroy::Damage);
    t.invokable("BreakNow", &MeshDestroy::BreakNow);
}

MeshRenderer* MeshDestroy::Renderer() const {
    MeshRenderer* mr = GetComponent<MeshRenderer>();
    return mr ? mr : GetComponentInChildren<MeshRenderer>();
}

ShatterPieces* MeshDestroy::pieces() const { return pieces_.get(); }

void MeshDestroy::Awake() {
    if (MeshRenderer* mr = Renderer()) Cut(*mr);
    // What breaks is what charges are stuck to (a door, a thin wall): room for them, taken at load.
    transform().ReserveChildren(2);
}

void MeshDestroy::OnDestroy() {
    // Pieces that never flew go with their mesh; flying ones finish and remove themselves.
    if (ShatterPieces* p = pieces_.get(); p && !broken_ && !p->gameObject().destroyPending())
        world().Destroy(&p->gameObject());
}

void MeshDestroy::Cut(MeshRenderer& renderer) {
    if (ShatterPieces* old = pieces_.get(); old && !old->gameObject().destroyPending()) world().Destroy(&old->gameObject());
    pieces_ = {};
    cutFrom_ = renderer.Mesh();
    // Without a mesh pieces_ stays empty, and BreakFrom then hides or removes the object without
    // throwing anything.
    if (!cutFrom_) return;
    const Transform& at = renderer.transform();
    const Matrix4 placed = at.localToWorldMatrix();
    GameObject* go = world().CreateGameObject(gameObject().name + " Fragments");
    go->tag = "Fragments";
    go->SetLayer(gameObject().layer());
    // Inactive until BreakFrom, so the pieces neither age nor draw while they wait.
    go->SetActive(false);
    auto* set = go->AddComponent<ShatterPieces>();
    set->material = renderer.material;
    set->color = renderer.color;
    // The pieces are cut in world space, so the placement goes with them: Launch needs it to
    // follow an object that has moved since.
    set->Hold(CutMesh(*cutFrom_, placed, shatter.pieces), placed, at.rotation());
    pieces_ = set;
}

float MeshDestroy::FloorUnder(std::span<const ShatterPiece> pieces) const {
    // The same value as the default floor in ShatterSettings, so low that pieces keep falling
    // until their lifetime ends.
    constexpr float kNone = -1e30f;
    auto* physics = world().GetService<PhysicsService>();
    if (!physics || pieces.empty()) return kNone;
    Vec3 centre;
    float bottom = pieces.front().position.y;
    for (const ShatterPiece& p : pieces) {
        centre += p.position;
        bottom = std::min(bottom, p.position.y - p.radius);
    }
    centre /= float(pieces.size());
    // Whatever it stood on, just below its lowest piece; a pane high in a wall finds nothing near and
    // its pieces fall on as before. Metres.
    constexpr float kAbove = 0.05f, kReach = 0.6f;
    // The ray starts slightly above the lowest piece so that ground touching it is not missed.
    // With bottom at 1.0 it runs from 1.05 down to 0.40. The breaking object and its children
    // still have their colliders here, so they are passed over along with triggers.
    for (const RaycastHit& hit : physics->RaycastAll({centre.x, bottom + kAbove, centre.z}, Vec3::Down(), kAbove + kReach))
        if (hit.collider && !hit.collider->isTrigger && !hit.collider->transform().IsChildOf(transform()) &&
            &hit.collider->transform() != &transform())
            return hit.point.y;
    return kNone;
}

void MeshDestroy::Damage(float amount) { DamageAt(amount, transform().position()); }

void MeshDestroy::DamageAt(float amount, const Vec3& point) {
    if (broken_) return;
    hitPoints -= amount;
    if (hitPoints <= 0.0f) BreakFrom(point);
}

void MeshDestroy::BreakNow() { BreakFrom(transform().position()); }

void MeshDestroy::BreakFrom(const Vec3& point) {
    if (broken_) return;
    // Set before anything else, so a second hit in the same frame is ignored and OnDestroy leaves
    // the flying pieces alone.
    broken_ = true;
    if (MeshRenderer* mr = Renderer()) {
        // Cuts now if Awake found nothing to cut or the renderer's mesh has been replaced since.
        if (!pieces_ || mr->Mesh() != cutFrom_) Cut(*mr);
        if (ShatterPieces* set = pieces_.get()) {
            // The order matters from here: Launch reads force, spin and seed from these settings,
            // and the floor can only be looked for once Launch has placed the pieces. Copying the
            // settings later would overwrite that floor.
            set->simulation.settings = shatter;
            // Derived from the creation id, so objects sharing the same settings still scatter
            // differently.
            set->simulation.settings.seed = uint32_t(gameObject().creationId() * 2654435761u) | 1u;
            set->Launch(mr->transform().localToWorldMatrix(), mr->transform().rotation(), point);
            set->simulation.settings.floor = FloorUnder(set->simulation.pieces);
            set->gameObject().SetActive(true);
        }
        if (!destroyObject) mr->SetEnabled(false);
    }
    if (destroyObject) world().Destroy(&gameObject());
}

} // namespace kestrel
