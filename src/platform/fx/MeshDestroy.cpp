#include "platform/fx/MeshDestroy.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/ShatterPieces.h"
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
    if (!cutFrom_) return;
    const Transform& at = renderer.transform();
    const Matrix4 placed = at.localToWorldMatrix();
    GameObject* go = world().CreateGameObject(gameObject().name + " Fragments");
    go->tag = "Fragments";
    go->SetLayer(gameObject().layer());
    go->SetActive(false);
    auto* set = go->AddComponent<ShatterPieces>();
    set->material = renderer.material;
    set->color = renderer.color;
    set->Hold(CutMesh(*cutFrom_, placed, shatter.pieces), placed, at.rotation());
    pieces_ = set;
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
    broken_ = true;
    if (MeshRenderer* mr = Renderer()) {
        if (!pieces_ || mr->Mesh() != cutFrom_) Cut(*mr);
        if (ShatterPieces* set = pieces_.get()) {
            set->simulation.settings = shatter;
            set->simulation.settings.seed = uint32_t(gameObject().creationId() * 2654435761u) | 1u;
            set->Launch(mr->transform().localToWorldMatrix(), mr->transform().rotation(), point);
            set->gameObject().SetActive(true);
        }
        if (!destroyObject) mr->SetEnabled(false);
    }
    if (destroyObject) world().Destroy(&gameObject());
}

} // namespace kestrel
