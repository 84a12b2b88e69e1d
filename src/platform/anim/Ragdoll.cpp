/*
 * Gathers the Rigidbody bones below an object and poses, freezes or releases them together or one
 * by one. Awake fills two lists that share an index, path and body, and every other call works
 * from them, so nothing is found before Awake has run. Posing looks up each stored path in another
 * rig, while freezing only switches the kinematic flag in a body's desc.
 */
#include "platform/anim/Ragdoll.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

void Ragdoll::Reflect(TypeInfo<Ragdoll>& t) {
    t.field("source", &Ragdoll::source).doc("living rig whose pose the ragdoll takes when it starts");
    t.field("startFrozen", &Ragdoll::startFrozen).doc("bones start kinematic until dropped");
}

void Ragdoll::Awake() { Collect(); }

void Ragdoll::Start() {
    if (Transform* rig = source.get()) PoseFrom(*rig);
    if (startFrozen) SetAllFrozen(true);
}

void Ragdoll::Collect() {
    paths_.clear();
    bones_.clear();
    // Depth first, parents before children: posing in this order never moves a posed bone again.
    auto visit = [&](auto& self, Transform& t, const std::string& path) -> void {
        // A child without a Rigidbody is not listed, but its name still enters the path and its
        // children are still visited.
        for (Transform* child : t.children()) {
            std::string p = path.empty() ? child->gameObject().name : path + "/" + child->gameObject().name;
            if (auto* body = child->gameObject().GetComponent<Rigidbody>()) {
                paths_.push_back(p);
                bones_.emplace_back(body);
            }
            self(self, *child, p);
        }
    };
    visit(visit, transform(), "");
}

int Ragdoll::PoseFrom(const Transform& rig) {
    int matched = 0;
    for (size_t i = 0; i < bones_.size(); ++i) {
        Rigidbody* body = bones_[i].get();
        Transform* from = rig.Find(paths_[i]);
        // Either side may be null: the body's Ref can resolve to nothing, or the rig can lack that
        // path.
        if (!body || !from) continue;
        body->transform().SetPositionAndRotation(from->position(), from->rotation());
        // Velocities are cleared only on a bone with a valid physics body; any other bone is still
        // posed and counted.
        if (body->bodyId().valid()) {
            body->SetVelocity({});
            body->SetAngularVelocity({});
        }
        ++matched;
    }
    if (matched == 0)
        log::Warning("Ragdoll on '{}': '{}' has none of its {} bones", gameObject().name, rig.gameObject().name,
                     bones_.size());
    return matched;
}

void Ragdoll::Drop(const Vec3& velocity) {
    // This unfreezes every bone, including those the loop below skips for having no valid physics
    // body.
    SetAllFrozen(false);
    for (const Ref<Rigidbody>& b : bones_)
        if (Rigidbody* body = b.get(); body && body->bodyId().valid()) {
            body->SetVelocity(velocity);
            body->WakeUp();
        }
}

bool Ragdoll::SetFrozen(std::string_view path, bool frozen) {
    Rigidbody* body = Bone(path);
    if (!body) return false;
    body->desc.isKinematic = frozen;
    return true;
}

void Ragdoll::SetAllFrozen(bool frozen) {
    for (const Ref<Rigidbody>& b : bones_)
        if (Rigidbody* body = b.get()) body->desc.isKinematic = frozen;
}

bool Ragdoll::IsFrozen(std::string_view path) const {
    Rigidbody* body = Bone(path);
    return body && body->desc.isKinematic;
}

// If siblings share a name, their paths are equal and the first one visited wins.
Rigidbody* Ragdoll::Bone(std::string_view path) const {
    for (size_t i = 0; i < paths_.size(); ++i)
        if (paths_[i] == path) return bones_[i].get();
    return nullptr;
}

} // namespace kestrel
