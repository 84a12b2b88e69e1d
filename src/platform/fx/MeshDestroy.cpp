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
    MeshRenderer* mr = GetComponent<MeshRenderer>();
    if (!mr) mr = GetComponentInChildren<MeshRenderer>();
    if (mr) {
        ShatterSettings s = shatter;
        s.seed = uint32_t(gameObject().creationId() * 2654435761u) | 1u;
        std::shared_ptr<const MeshData> mesh = mr->Mesh();
        if (mesh) {
            GameObject* go = world().CreateGameObject(gameObject().name + " Fragments");
            go->tag = "Fragments";
            go->SetLayer(gameObject().layer());
            auto* pieceSet = go->AddComponent<ShatterPieces>();
            pieceSet->simulation.settings = s;
            pieceSet->material = mr->material;
            pieceSet->color = mr->color;
            pieceSet->SetPieces(ShatterMesh(*mesh, mr->transform().localToWorldMatrix(), point, s));
        }
        if (!destroyObject) mr->SetEnabled(false);
    }
    if (destroyObject) world().Destroy(&gameObject());
}

} // namespace kestrel
