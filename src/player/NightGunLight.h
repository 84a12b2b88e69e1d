#pragma once
// The light under the operator's gun: on for a night mission, off by day. At night the rooms are
// dark but for the map's lamps, and this is what lets the player see what is in front of the gun.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Light;
class MissionHub;
template <class T> class TypeInfo;

class NightGunLight final : public Component {
public:
    /// The spot light; its object is switched on or off.
    Ref<Light> light;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<NightGunLight>& t);

private:
    Ref<MissionHub> hub_;
};

} // namespace kestrel
