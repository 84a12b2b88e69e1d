#pragma once
// Gives the operator its gun on a range scene that has no mission flow: it draws the operator's
// current gun, starts it a second later (as the mission controller does when the operator reaches a
// map), and lets a key walk through the rack of guns under the weapon holder, holstering one and
// drawing the next. A mission scene does not carry it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/KeyCode.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GunScript;
class Player;
template <class T> class TypeInfo;

class RangeGunStart final : public Component {
public:
    /// Seconds from the start until the drawn gun comes out.
    float startDelay = 1.0f;
    /// Holsters the gun in hand and draws the next one of the rack.
    KeyCode nextGunKey = KeyCode::G;
    /// Seconds the holster takes before the next gun is drawn.
    float switchSeconds = 0.5f;
    /// Seconds the range pulls the trigger by itself once the gun is out (0: never), so an unattended
    /// run (a screen capture, a soak) shows the gun firing.
    float holdFireSeconds = 0.0f;

    /// Position of the drawn gun in the rack.
    int32_t current = 0;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<RangeGunStart>& t);

    void StartGun();
    void NextGun();

private:
    Ref<Player> player_;
    /// Every gun under the operator, in holder order.
    std::vector<Ref<GunScript>> rack_;
    bool switching_ = false;
    /// Seconds left of the range's own trigger pull.
    float holdingFire_ = 0.0f;
};

} // namespace kestrel
