/*
 * Stores each object's pose in its parent's frame and derives the world pose on demand. Setters
 * write the local values, converting world input through the parent first, then mark the node and
 * its subtree dirty. The next world read climbs to the nearest clean ancestor and rebuilds the
 * cached matrix and rotation on the way back down. Code that writes a local value directly must
 * therefore call MarkDirty afterwards, or readers keep getting the old world pose.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

void Transform::MarkDirty() {
    hasChanged = true;
    // A clean node has clean ancestors (reading it cleans them), so a dirty node's subtree is dirty.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

// The parent is asked for its matrix before this node's flag clears, so cleaning a node cleans its
// ancestors too. MarkDirty's early return depends on that.
const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4 local = Matrix4::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            world_ = parent_->localToWorldMatrix() * local;
            // Rotation is composed apart from the matrix, whose upper part also carries scale.
            // Normalizing stops rounding error from building up along deep chains.
            worldRotation_ = (parent_->rotation() * localRotation_).Normalized();
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
        }
        dirty_ = false;
    }
    return world_;
}

void Transform::SetLocalPosition(const Vec3& p) {
    // A NaN or infinity stored here would spread into the world matrix of every descendant, so the
    // old pose is kept.
    if (!p.IsFinite()) return;
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    if (!q.IsFinite()) return;
    localRotation_ = q.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    if (!s.IsFinite()) return;
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    if (!p.IsFinite() || !q.IsFinite()) return;
    localPosition_ = p;
    localRotation_ = q.Normalized();
    MarkDirty();
}

Vec3 Transform::position() const {
    const Matrix4& m = localToWorldMatrix();
    return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

Quat Transform::rotation() const {
    // Called only to refresh `worldRotation_`, which is rebuilt together with the matrix.
    localToWorldMatrix();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    // Nothing is cached here, so the cost grows with depth. Local scale 2 under parents scaled 3
    // and 0.5 gives 3.
    for (Transform* p = parent_; p; p = p->parent_) s = Vec3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    if (!p.IsFinite()) return;
    // With an unrotated parent at x = 10 scaled by 2, world x = 14 is stored as local 2.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Transform::SetRotation(const Quat& q) {
    if (!q.IsFinite()) return;
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q.Normalized()).Normalized() : q.Normalized();
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // The length is squared, so this cuts off at a distance of about 1e-6, where the direction
    // means nothing.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, worldUp));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
    Quat r = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
    Quat r = Quat::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::Translate(const Vec3& delta, Space relativeTo) {
    // The delta is rotated but not scaled, so a step of 1 covers one world unit whatever the
    // object's scale.
    if (relativeTo == Space::Self) SetPosition(position() + TransformDirection(delta));
    else SetPosition(position() + delta);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A parent inside our own subtree would make a cycle.
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;
    // The world pose has to be read while the old parent is still attached.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    world().ReparentInternal(*this, newParent);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = (parent_->rotation().Inverse() * wr).Normalized();
            Vec3 ps = parent_->lossyScale();
            // A parent axis scaled to zero would divide by zero, so that axis becomes 0. World
            // scale 6 under parent scale 3 gives 2.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local pose is kept, since the same local values mean a different world
    // pose under the new parent.
    MarkDirty();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Each name is matched against direct children only and the first match is taken, without going
// back to try a later sibling of the same name.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // An empty path never leaves this node and gives null. "Arm/" gives Arm, because nothing
    // remains after the slash.
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// The walk starts at this node, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // The index counts positions among the other siblings. With three children, two remain after
    // the erase, so 2 or more means last.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

} // namespace kestrel
