#pragma once
// A hostile trap placed in the map: a charge with a wire stretched from it to an anchor. Walking into
// the wire, stretching it more than 0.8 m (its anchor is tied to whatever its ray found, a door say)
// or losing the anchor sets it off; a knife or an EMP disarms it, and the wire reels in within a
// second. Gun hits, grenades and breach charges set it off whether disarmed or not.
//
// Every peer holds its own copy from the map; the one that sees the trigger first tells the others,
// and a second report is ignored. The object goes on each peer at its own explosion: a map's object
// is not the room's to remove. `Mine` and `WireTrap` are the two names maps and gadgets know it by.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class DetectObstruction;
class LineRenderer;
class MissionHub;
class SoundCamshakeRadius;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class TrapCharge : public Component {
public:
    /// On explosion remove the trap's parent (a prop it hangs on) rather than its own object.
    bool DestroyParent = false;
    /// The trigger laid along the wire: a thin box from the anchor to the charge.
    Ref<DetectObstruction> PlayerDetect;
    /// Metres and whole points of the blast; metres within which hostiles hear it.
    float blastRadius = 4.0f;
    int32_t Damage = 60;
    float sound_radius = 20.0f;
    /// Slot of the scene's effect pool for the blast and for a flash trap's burst.
    int32_t explosionFX = 5;
    bool exploded = false;
    /// Blinds instead of hurting.
    bool isFlashTrap = false;
    int32_t flashParticle = 6;
    /// The charge models; the one matching the trap's kind is shown.
    Ref<GameObject> flashbangModel;
    Ref<GameObject> grenadeModel;
    /// The wire; its own position is where the wire leaves the charge.
    Ref<LineRenderer> rend;
    Ref<GameObject> endwire;
    Ref<GameObject> startwire;
    /// What the anchor's ray may tie it to.
    LayerMask layer = LayerMask::Everything();
    /// The anchor's position at the last once-a-second look, world metres.
    Vec3 temp_endwire;
    /// Wire length when laid, metres.
    float iniWireDist = 0.0f;
    /// 0..1 progress of the wire reeling in after disarming.
    float wireLerp_t = 0.0f;
    bool disabled = false;
    Ref<MissionHub> manager;
    Ref<net::NetworkView> pv;
    /// The blast's and flash's reach on players and hostiles; this object's when unset.
    Ref<SoundCamshakeRadius> radiusEffects;

    /// Sets the trap off on every peer (hostiles near it hear it first).
    void Explode();
    /// Disarms it on every peer.
    void Disable();
    void ExplodeRPC();
    void DisableRPC();
    void UpdateTempPos();
    /// Lays the trigger along the wire; sets the trap off when the wire is stretched too far.
    void PlaceWire();
    /// Metres the wire may stretch beyond its laid length before it pulls the pin.
    static constexpr float kStretchLimit = 0.8f;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

protected:
    template <class T> static void Declare(TypeInfo<T>& t);

private:
    /// This peer has already told the others; a trigger held over several frames sends once.
    bool explodeSent_ = false;
    /// The disarming has been counted here; two peers disarming at once count once.
    bool disarmCounted_ = false;
    void ShowKind();
};

} // namespace kestrel
