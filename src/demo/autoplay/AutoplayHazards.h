#pragma once
// The autoplay operator and the map's traps and security cameras. A trap whose charge it can see is
// shot from beyond its blast (backing off first when it came upon one too close), which sets it off
// harmlessly and counts for the day's trap mission; a camera in sight close by is shot down. It says
// where to aim and whether to back away; the operator turns and fires. Lists are kept storage,
// refreshed by Survey, so a steady run does not allocate.
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class EnemyCam;
class TrapCharge;
class World;

struct HazardWish {
    /// A hazard holds the operator this frame.
    bool busy = false;
    /// Where to aim.
    Vec3 aimAt;
    /// Metres from the eye to `aimAt`, for the aiming tolerance.
    float distance = 0.0f;
    /// Too close to shoot safely: step back while facing it.
    bool backOff = false;
};

class AutoplayHazards {
public:
    explicit AutoplayHazards(World& world) : world_(world) {
        traps_.reserve(16);
        cams_.reserve(16);
    }
    /// Re-finds the armed traps and standing cameras (walks the scene; now and then, not every frame).
    void Survey();
    /// The hazard to deal with from `eye`, walls and floors on `opaque` blocking the view.
    HazardWish Decide(const Vec3& eye, LayerMask opaque) const;

private:
    World& world_;
    std::vector<Ref<TrapCharge>> traps_;
    std::vector<Ref<EnemyCam>> cams_;
};

} // namespace kestrel
