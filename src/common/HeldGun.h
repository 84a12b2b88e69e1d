#pragma once
// The gun in the operator's hands, as the operator and its avatar read it: whether it is aimed or
// firing, the four things the operator asks of it when it switches, holsters or is interrupted, and
// the two it passes on from the mission as it starts.
// The gun itself (`GunScript`, in weapons/) derives from this, so the operator below the weapons
// never includes them.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"

namespace kestrel {

class HeldGun : public Component {
public:
    /// Fired within the last 0.2 s (read by the avatar and the body-camera effect).
    bool IsShooting = false;
    /// Fired since the trigger was last idle for half a second (read by the operator's shake).
    bool IsShootingLocal = false;
    /// Aimed down the sights; `PointAim` is the quicker point-aim stance.
    bool Aiming = false, PointAim = false;
    /// Seconds between shots (the avatar fires at the same rate on every peer).
    float FireRate = 0.1f;
    /// Which clip the pooled gun-sound object plays.
    int32_t GunSoundIndex = 0;
    /// What the hit ray and the laser hit.
    LayerMask enemylayer = LayerMask::Everything();

    /// Brings the gun out (its draw animation and sound).
    virtual void DrawGun() = 0;
    virtual void Unholster() = 0;
    virtual void Holster() = 0;
    /// Stops a reload's animation without finishing the reload.
    virtual void CancelReloadAnimation() = 0;
    /// Settles the trigger as a fresh draw does: free to fire, no shot counted as recent.
    virtual void RestTrigger() = 0;
    /// Brings the gun out for the mission: its draw animation and sound, and the point-aim alerts.
    virtual void GameStart() = 0;
};

} // namespace kestrel
