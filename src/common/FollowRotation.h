#pragma once
// Keeps the gun camera turned like the camera of the gun in hand: while the mission runs it copies the
// local rotation of the followed object each frame; the weapon switcher picks which one by gun index.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class MissionHub;
template <class T> class TypeInfo;

class FollowRotation final : public Component {
public:
    /// One object to follow per gun index.
    std::vector<Ref<GameObject>> FollowCams;
    Ref<GameObject> followObject;
    /// The mission controller, found on creation.
    Ref<MissionHub> m;

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<FollowRotation>& t);

    /// Follows the camera of gun `i`; an index outside the list keeps the current one.
    void SwitchCam(int32_t i);
};

} // namespace kestrel
