#pragma once
// A ragdoll: Rigidbody bones below this object, tied by joints, named and nested like a living rig's
// bones so a pose carries over by path. A character that dies is replaced by its ragdoll posed where
// it stood. A frozen bone is kinematic: it keeps its pose relative to its parent bone (or the world,
// for the root) and pushes others without being pushed, which pins part of the body; freed bones fall.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class Rigidbody;
class Transform;
template <class T> class TypeInfo;

class Ragdoll final : public Component {
public:
    /// A living rig to take the pose from when the ragdoll starts; none keeps the ragdoll's own pose.
    Ref<Transform> source;
    /// Every bone starts frozen, so the ragdoll waits (posed) until Drop or SetFrozen frees it.
    bool startFrozen = false;

    void Awake() override;
    void Start() override;

    /// Puts each bone where the bone of the same path below `rig` is, in world space, and stops it.
    /// Bones the rig lacks keep their pose relative to their parent. Returns the number of bones matched.
    int PoseFrom(const Transform& rig);
    /// Frees every bone and gives them `velocity` (m/s), e.g. the speed the character had.
    void Drop(const Vec3& velocity = {});

    /// False when there is no bone at `path` ("Pelvis/Spine/Chest").
    bool SetFrozen(std::string_view path, bool frozen);
    void SetAllFrozen(bool frozen);
    bool IsFrozen(std::string_view path) const;

    /// The bone at `path` from this object, or null.
    Rigidbody* Bone(std::string_view path) const;
    /// Paths of the bones, parents before children.
    const std::vector<std::string>& bonePaths() const { return paths_; }

    static void Reflect(TypeInfo<Ragdoll>& t);

private:
    void Collect();

    std::vector<std::string> paths_;
    std::vector<Ref<Rigidbody>> bones_;
};

} // namespace kestrel
