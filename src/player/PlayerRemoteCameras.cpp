// The operator's drone and wall camera: a tap of the key throws one, the next tap looks through it,
// a tap while looking leaves it, and a hold of one second destroys it; walking up to one's own takes
// it back into the bag. The gadgets themselves (what they do once thrown) derive from RemoteCamera.
#include "common/DailyMissionProgress.h"
#include "common/DetectObstruction.h"
#include "common/MissionHub.h"
#include "common/RemoteCamera.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"

namespace kestrel {

namespace {

/// Seconds the key must be held to destroy the gadget out (and not throw another on release).
constexpr float kRecallHold = 1.0f;
/// Throw speeds along the view, metres per second.
constexpr float kDroneThrowSpeed = 15.0f;
constexpr float kMinicamThrowSpeed = 20.0f;

/// The drone or wall camera of a thrown gadget object.
RemoteCamera* Gadget(const Ref<GameObject>& object) {
    // Null stands both for an empty reference and for an object without a RemoteCamera, and
    // callers treat the two alike.
    GameObject* go = object.get();
    return go ? go->GetComponent<RemoteCamera>() : nullptr;
}

void Throw(GameObject* gadget, const Vec3& velocity) {
    if (!gadget) return;
    if (Rigidbody* body = gadget->GetComponent<Rigidbody>()) body->SetVelocity(velocity);
}

} // namespace

// The first active local operator found wins, and later visits return at once. The result is null
// when there is none, so callers must check it.
Player* Player::LocalIn(const World& world) {
    Player* local = nullptr;
    world.VisitObjects([&](GameObject& go) {
        if (local || !go.activeInHierarchy()) return;
        if (Player* p = go.GetComponent<Player>(); p && p->IsLocalOperator()) local = p;
    });
    return local;
}

// Runs with the frame's dt. The release branches come first because they read cameraHoldBuffer,
// which the lower part clears as soon as the key is up.
void Player::UpdateDroneKey(float dt) {
    if (Drone_Key == KeyCode::None) return;
    const InputState& in = world().input();
    const bool released = in.GetKeyUp(Drone_Key);
    const FirstPersonBody* fps = rbfps.get();
    // Taken once, before a branch below changes IsAction or canrotate. Leaving the drone does not
    // ask for it, since opening the tablet has set IsAction and stopped the look.
    const bool free = GunDrawn() && fps && fps->canrotate && !IsAction;
    // After a 1.2 s hold the buffer is past kRecallHold on release, so no throw follows; after 0.3
    // s it is a tap and throws.
    if (released && free && !DroneActive && cameraHoldBuffer < kRecallHold && DroneAmount > 0.0f) {
        HolsterWeapon(1.1f);
        // The drone is paid for at the tap, though it leaves the hand 0.9 s later. That falls
        // between the hands showing at 0.5 s and the gun returning at 1.6 s.
        DroneAmount -= 1.0f;
        KitChanged();
        PlayGadgetsDelayed("ThrowDrone");
        if (PlayerGFX* avatar = playerGFX.get()) avatar->ThrowAnimationGFX();
        Invoke("ThrowDrone", 0.9f);
    }
    if (released && free && DroneActive && !IsDroning && !IsRappelling) {
        // The look stays frozen until UnHolster sets canrotate again, which happens once the drone
        // is left or OpenDrone finds it gone.
        if (FirstPersonBody* body = rbfps.get()) body->canrotate = false;
        HolsterInfinitely();
        Invoke("OpenDrone", 1.0f);
        PlayGadgetsDelayed("OpenTablet");
    }
    if (released && IsDroning) {
        if (RemoteCamera* drone = Gadget(Currentdrone)) drone->isactive = false;
        IsDroning = false;
        HolsterWeapon(0.5f);
        PlayGadgets("CloseTablet");
        if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXOFF();
    }
    if (!in.GetKey(Drone_Key)) {
        cameraHoldBuffer = 0.0f;
        return;
    }
    // Remove is called only on the frame that crosses the threshold: 0.99 plus 0.02 gives 1.01 and
    // fires, and on the next frame wasShort is already false.
    const bool wasShort = cameraHoldBuffer < kRecallHold;
    cameraHoldBuffer += dt;
    if (wasShort && cameraHoldBuffer >= kRecallHold && DroneActive)
        if (RemoteCamera* drone = Gadget(Currentdrone)) drone->Remove();
}

// Follows the same steps as the drone key, with its own hold buffer, count and flags, so holding
// one key does not advance the other's timer. The throw comes at 0.8 s instead of 0.9.
void Player::UpdateMinicamKey(float dt) {
    if (MiniCam_Key == KeyCode::None) return;
    const InputState& in = world().input();
    const bool released = in.GetKeyUp(MiniCam_Key);
    const FirstPersonBody* fps = rbfps.get();
    const bool free = GunDrawn() && fps && fps->canrotate && !IsAction;
    if (released && free && !MinicamActive && cameraHoldBuffer_minicam < kRecallHold && MinicamAmount > 0.0f) {
        HolsterWeapon(1.1f);
        MinicamAmount -= 1.0f;
        KitChanged();
        PlayGadgetsDelayed("ThrowDrone");
        if (PlayerGFX* avatar = playerGFX.get()) avatar->ThrowAnimationGFX();
        Invoke("ThrowMinicam", 0.8f);
    }
    if (released && free && MinicamActive && !IsUsingMinicam && !IsRappelling) {
        if (FirstPersonBody* body = rbfps.get()) body->canrotate = false;
        HolsterInfinitely();
        Invoke("OpenMinicam", 1.0f);
        PlayGadgetsDelayed("OpenTablet");
    }
    if (released && IsUsingMinicam) {
        if (RemoteCamera* camera = Gadget(CurrentMinicam)) camera->isactive = false;
        IsUsingMinicam = false;
        HolsterWeapon(0.5f);
        PlayGadgets("CloseTablet");
        if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXOFF();
    }
    if (!in.GetKey(MiniCam_Key)) {
        cameraHoldBuffer_minicam = 0.0f;
        return;
    }
    const bool wasShort = cameraHoldBuffer_minicam < kRecallHold;
    cameraHoldBuffer_minicam += dt;
    if (wasShort && cameraHoldBuffer_minicam >= kRecallHold && MinicamActive)
        if (RemoteCamera* camera = Gadget(CurrentMinicam)) camera->Remove();
}

// Looks only at the first object in the volume. A successful pick-up sets IsAction through the
// holster, which keeps this from running again until the gun is back.
void Player::UpdateCameraPickUp() {
    const DetectObstruction* near = MinicamDetect.get();
    if (!near || !near->Obstruction || IsAction || !(DroneActive || MinicamActive)) return;
    if (near->Object.empty()) return;
    GameObject* found = near->Object.front().get();
    net::NetworkView* view = near->PV.get();
    // Another player's gadget is theirs to take back.
    if (!found || !view || !view->IsMine()) return;
    RemoteCamera* gadget = found->GetComponentInParent<RemoteCamera>();
    if (!gadget) return;
    // The gadget is known to be non-null here, so an empty CurrentMinicam or Currentdrone cannot
    // match it by accident.
    if (gadget == Gadget(CurrentMinicam)) {
        gadget->Remove();
        MinicamAmount += 1.0f;
    } else if (gadget == Gadget(Currentdrone)) {
        gadget->Remove();
        DroneAmount += 1.0f;
    } else {
        // The operator's own object, but not the gadget currently out: nothing is removed or added
        // to the kit.
        return;
    }
    KitChanged();
    HolsterWeaponNoDelay(0.8f);
    PlayGadgets("Take");
}

void Player::ThrowDrone() {
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    const Transform* launch = dronelaunch ? &dronelaunch->transform() : &transform();
    // Only the heading is kept, so looking up or down does not tilt the spawned drone. Its
    // velocity still follows the full view direction.
    const Quat yaw = Quat::Euler({0.0f, transform().eulerAngles().y, 0.0f});
    GameObject* drone = SpawnGadget(Drone_, launch->position(), yaw);
    Throw(drone, ViewForward() * kDroneThrowSpeed);
    Currentdrone = drone;
    // Stays false when the spawn gave nothing with a RemoteCamera, so the next tap does not try to
    // look through it.
    DroneActive = Gadget(Currentdrone) != nullptr;
}

// Runs one second after the tap, so the drone is looked up afresh instead of trusting DroneActive.
void Player::OpenDrone() {
    RemoteCamera* drone = Gadget(Currentdrone);
    // The drone went while the tablet came out: the operator is left holding nothing.
    if (!drone) {
        DroneActive = false;
        // A zero time still brings UnHolster after 0.5 s, which clears the IsAction and frozen
        // look left by the tap.
        HolsterWeapon(0.0f);
        return;
    }
    IsDroning = true;
    drone->isactive = true;
    if (MissionHub* m = manager.get()) m->NotificationOpen("Hold drone button to disable drone", 2.0f);
    if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXON();
}

// Reached by the timer from UpdateMinicamKey, which has already taken one from MinicamAmount. It
// launches from the same point as the drone, or from the operator when dronelaunch is not set.
void Player::ThrowMinicam() {
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    const Transform* launch = dronelaunch ? &dronelaunch->transform() : &transform();
    const Quat yaw = Quat::Euler({0.0f, transform().eulerAngles().y, 0.0f});
    GameObject* camera = SpawnGadget(Minicam, launch->position(), yaw);
    Throw(camera, ViewForward() * kMinicamThrowSpeed);
    CurrentMinicam = camera;
    MinicamActive = Gadget(CurrentMinicam) != nullptr;
}

// IsUsingMinicam is set here and not at the tap, so a release during the one-second opening does
// not count as leaving the view.
void Player::OpenMinicam() {
    RemoteCamera* camera = Gadget(CurrentMinicam);
    if (!camera) {
        MinicamActive = false;
        // Gives back the gun and the look, which the tap took away without scheduling a return.
        HolsterWeapon(0.0f);
        return;
    }
    IsUsingMinicam = true;
    camera->isactive = true;
    if (MissionHub* m = manager.get()) m->NotificationOpen("Hold minicam button to disable minicam", 2.0f);
    if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXON();
}

} // namespace kestrel
