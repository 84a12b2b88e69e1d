// The operator's gadget steps of the frame (riot shield, thermal vision, throwables, adrenaline, ammo
// bag; the charges and the remote cameras have files of their own), the kit it holds and spends, and
// the spawning of the gadgets it throws. Every gadget gates on its key, its amount and the holster
// state, and goes through the holster machinery of PlayerHolster.cpp.
#include <algorithm>
#include <utility>
#include <vector>

#include "common/DailyMissionProgress.h"
#include "common/Fuse.h"
#include "common/MissionHub.h"
#include "common/ReflectedCalls.h"
#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "common/DetectObstruction.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "player/ThermalVisionTargets.h"

namespace kestrel {

namespace {
/// A key the kit left unbound (None) is never pressed.
bool Pressed(const InputState& in, KeyCode key) { return key != KeyCode::None && in.GetKeyDown(key); }

/// Seconds a throwable stays in the hand before it can be thrown or put back (holdTimer from 3 to 2).
constexpr float kHoldStart = 3.0f;
// All the hold tests are holdTimer <= this value, and the timer counts down. A grenade can
// therefore be thrown by hand between 2.0 and 0.3, a window of 1.7 seconds.
constexpr float kThrowableFrom = 2.0f;
/// The grenade leaves the hand by itself with this much fuse left, seconds.
constexpr float kGrenadeAutoThrow = 0.3f;
/// Throw speeds along the view, metres per second.
constexpr float kThrowSpeed = 20.0f;
constexpr float kBagSpeed = 3.0f;
/// Copies of each throwable and effect kept ready: a second may be thrown before the first is gone.
/// A spent throwable comes back as the next one without building anything, so three serve any kit.
constexpr int32_t kWarmCopies = 3;
/// The charges, cameras and bags wake parts that set memory aside (their detection volumes, a blast's
/// reach), which only a copy prepared at load has: one each for as many as the kit holds, up to the
/// world's limit per resource (the developer kit's hundred), and two more for a camera taken back
/// and thrown again.
constexpr int32_t kKitCopiesAtMost = 32;
// Added only when the kit holds a camera at all: two drones ask for four copies, none asks for
// zero.
constexpr int32_t kReusedCameras = 2;
} // namespace

// Publishes the gadget members by name. The delayed calls further down name their methods as
// strings, so renaming a method means changing both its registration here and the string passed to
// Invoke.
void Player::ReflectGadgets(TypeInfo<Player>& t) {
    t.field("anim2", &Player::anim2);
    t.field("anim_name", &Player::anim_name);
    t.field("Flashbang_Key", &Player::Flashbang_Key);
    t.field("FlashAmount", &Player::FlashAmount);
    t.field("Grenade_Key", &Player::Grenade_Key);
    t.field("GrenadeAmount", &Player::GrenadeAmount);
    t.field("EMP_Key", &Player::EMP_Key);
    t.field("EMPAmount", &Player::EMPAmount);
    t.field("NoiseMaker_Key", &Player::NoiseMaker_Key);
    t.field("NoiseMakerAmount", &Player::NoiseMakerAmount);
    t.field("Breach_Key", &Player::Breach_Key);
    t.field("Breach_Amount", &Player::Breach_Amount);
    t.field("WallBreach_Key", &Player::WallBreach_Key);
    t.field("WallBreach_Amount", &Player::WallBreach_Amount);
    t.field("Drone_Key", &Player::Drone_Key);
    t.field("DroneAmount", &Player::DroneAmount);
    t.field("MiniCam_Key", &Player::MiniCam_Key);
    t.field("MinicamAmount", &Player::MinicamAmount);
    t.field("AdrenalineHealth_Key", &Player::AdrenalineHealth_Key);
    t.field("AdrenalineHealth_Amount", &Player::AdrenalineHealth_Amount);
    t.field("AdrenalineSlowmo_Key", &Player::AdrenalineSlowmo_Key);
    t.field("adrenaline_slowmo_amount", &Player::adrenaline_slowmo_amount);
    t.field("RiotShield_Key", &Player::RiotShield_Key);
    t.field("ShieldHp", &Player::ShieldHp).doc("points; each bullet on the open shield costs one");
    t.field("ThermalVision_Key", &Player::ThermalVision_Key);
    t.field("ThermalVisionAmount", &Player::ThermalVisionAmount).doc("seconds of use left");
    t.field("AmmoBag_Key", &Player::AmmoBag_Key);
    t.field("ammoBag_amount", &Player::ammoBag_amount);
    t.field("flashbang", &Player::flashbang);
    t.field("GrenadeTemplate", &Player::GrenadeTemplate);
    t.field("EMPTemplate", &Player::EMPTemplate);
    t.field("NoiseMakerTemplate", &Player::NoiseMakerTemplate);
    t.field("ammoBagTemplate", &Player::ammoBagTemplate);
    t.field("BreachTemplate", &Player::BreachTemplate);
    t.field("WallBreachTemplate", &Player::WallBreachTemplate);
    t.field("Drone_", &Player::Drone_);
    t.field("Minicam", &Player::Minicam);
    t.field("FlashBangMesh", &Player::FlashBangMesh);
    t.field("GrenadeMesh", &Player::GrenadeMesh);
    t.field("EMPMesh", &Player::EMPMesh);
    t.field("NoiseMakerMesh", &Player::NoiseMakerMesh);
    t.field("flashbanglaunch", &Player::flashbanglaunch);
    t.field("dronelaunch", &Player::dronelaunch);
    t.field("HoldingThrowable", &Player::HoldingThrowable);
    t.field("holdTimer", &Player::holdTimer).doc("seconds");
    t.field("IsGrenade", &Player::IsGrenade);
    t.field("IsFlash", &Player::IsFlash);
    t.field("IsEMP", &Player::IsEMP);
    t.field("IsNoiseMaker", &Player::IsNoiseMaker);
    t.field("throwArc", &Player::throwArc);
    t.field("breachpos", &Player::breachpos);
    t.field("breachrot", &Player::breachrot);
    t.field("breachplaced", &Player::breachplaced);
    t.field("wallbreachplaced", &Player::wallbreachplaced);
    t.field("currentBreachPlaced", &Player::currentBreachPlaced);
    t.field("currentWallBreachPlaced", &Player::currentWallBreachPlaced);
    t.field("Currentdrone", &Player::Currentdrone);
    t.field("CurrentMinicam", &Player::CurrentMinicam);
    t.field("DroneActive", &Player::DroneActive);
    t.field("MinicamActive", &Player::MinicamActive);
    t.field("cameraHoldBuffer", &Player::cameraHoldBuffer).doc("seconds");
    t.field("cameraHoldBuffer_minicam", &Player::cameraHoldBuffer_minicam).doc("seconds");
    t.field("MinicamDetect", &Player::MinicamDetect);
    t.field("duration", &Player::duration).doc("seconds of adrenaline speed after it kicks in");
    t.field("adrenaline_slowmo", &Player::adrenaline_slowmo);
    t.field("adrenaline_slowmo_screen", &Player::adrenaline_slowmo_screen);
    t.field("ShieldOn", &Player::ShieldOn);
    t.field("IsUsingThermalVision", &Player::IsUsingThermalVision);
    t.field("postEffect", &Player::postEffect);
    t.field("NV", &Player::NV);

    // Each method that a step below starts through Invoke appears in this list, including those
    // named in the throwables' table.
    t.invokable("AnimationPlayTimer", &Player::AnimationPlayTimer);
    t.invokable("InstantiateGrenade", &Player::InstantiateGrenade);
    t.invokable("InstantiateFlashbang", &Player::InstantiateFlashbang);
    t.invokable("InstantiateEMP", &Player::InstantiateEMP);
    t.invokable("InstantiateNoiseMaker", &Player::InstantiateNoiseMaker);
    t.invokable("InstantiateAmmoBag", &Player::InstantiateAmmoBag);
    t.invokable("AdrenalineSpeedStart", &Player::AdrenalineSpeedStart);
    t.invokable("AdrenalineSpeedStop", &Player::AdrenalineSpeedStop);
    t.invokable("AdrenalineSlowmoStart", &Player::AdrenalineSlowmoStart);
    t.invokable("AdrenalineSlowmoStop", &Player::AdrenalineSlowmoStop);
    t.invokable("OpenNV", &Player::OpenNV);
    t.invokable("CloseNV", &Player::CloseNV);
    t.invokable("NightVision", &Player::NightVision);
    t.invokable("OpenNightVision", &Player::OpenNightVision);
    t.invokable("RiotShieldHit", &Player::RiotShieldHit);
    t.invokable("RiotShieldOpen", &Player::RiotShieldOpen);
    t.invokable("PlaceBreach", &Player::PlaceBreach);
    t.invokable("ExplodeBreach", &Player::ExplodeBreach);
    t.invokable("PlaceWallBreach", &Player::PlaceWallBreach);
    t.invokable("ExplodeWallBreach", &Player::ExplodeWallBreach);
    t.invokable("ThrowDrone", &Player::ThrowDrone);
    t.invokable("OpenDrone", &Player::OpenDrone);
    t.invokable("ThrowMinicam", &Player::ThrowMinicam);
    t.invokable("OpenMinicam", &Player::OpenMinicam);
}

// --- The kit ---

void Player::GiveKit(const OperatorKit& kit) {
    // Amounts replace what was held; they are not added to it. The slow-motion adrenaline's key
    // and amount are not part of this copy and keep their values. The mission hub is not told from
    // here.
    GrenadeAmount = kit.GrenadeAmount;
    FlashAmount = kit.FlashAmount;
    EMPAmount = kit.EMPAmount;
    DroneAmount = kit.DroneAmount;
    MinicamAmount = kit.MinicamAmount;
    Breach_Amount = kit.Breach_Amount;
    WallBreach_Amount = kit.WallBreach_Amount;
    NoiseMakerAmount = kit.NoiseMakerAmount;
    AdrenalineHealth_Amount = kit.AdrenalineHealth_Amount;
    ShieldHp = kit.ShieldHp;
    ThermalVisionAmount = kit.ThermalVisionAmount;
    ammoBag_amount = kit.ammoBag_amount;
    Grenade_Key = kit.Grenade_Key;
    Flashbang_Key = kit.Flashbang_Key;
    EMP_Key = kit.EMP_Key;
    Drone_Key = kit.Drone_Key;
    MiniCam_Key = kit.MiniCam_Key;
    Breach_Key = kit.Breach_Key;
    WallBreach_Key = kit.WallBreach_Key;
    NoiseMaker_Key = kit.NoiseMaker_Key;
    AdrenalineHealth_Key = kit.AdrenalineHealth_Key;
    RiotShield_Key = kit.RiotShield_Key;
    ThermalVision_Key = kit.ThermalVision_Key;
    AmmoBag_Key = kit.AmmoBag_Key;
}

// Mirror of GiveKit, with the amounts as they stand now, so what was already spent is missing from
// the copy. A new kit entry must be added to both methods, or it is lost when a kit is read and
// given back.
OperatorKit Player::Kit() const {
    OperatorKit kit;
    kit.GrenadeAmount = GrenadeAmount;
    kit.FlashAmount = FlashAmount;
    kit.EMPAmount = EMPAmount;
    kit.DroneAmount = DroneAmount;
    kit.MinicamAmount = MinicamAmount;
    kit.Breach_Amount = Breach_Amount;
    kit.WallBreach_Amount = WallBreach_Amount;
    kit.NoiseMakerAmount = NoiseMakerAmount;
    kit.AdrenalineHealth_Amount = AdrenalineHealth_Amount;
    kit.ShieldHp = ShieldHp;
    kit.ThermalVisionAmount = ThermalVisionAmount;
    kit.ammoBag_amount = ammoBag_amount;
    kit.Grenade_Key = Grenade_Key;
    kit.Flashbang_Key = Flashbang_Key;
    kit.EMP_Key = EMP_Key;
    kit.Drone_Key = Drone_Key;
    kit.MiniCam_Key = MiniCam_Key;
    kit.Breach_Key = Breach_Key;
    kit.WallBreach_Key = WallBreach_Key;
    kit.NoiseMaker_Key = NoiseMaker_Key;
    kit.AdrenalineHealth_Key = AdrenalineHealth_Key;
    kit.RiotShield_Key = RiotShield_Key;
    kit.ThermalVision_Key = ThermalVision_Key;
    kit.AmmoBag_Key = AmmoBag_Key;
    return kit;
}

// Does nothing without a hub. The call is made at once, so a step must change its amount first and
// call this afterwards.
void Player::KitChanged() {
    if (MissionHub* m = manager.get()) m->AbilityAmountCheck();
}

// --- Spawning ---

void Player::PrewarmThrowables() {
    // A few of each the kit carries (a second may be thrown before the first is gone), so a throw in
    // play builds nothing.
    const std::pair<const PrefabRef*, int32_t> carried[] = {{&flashbang, FlashAmount}, {&GrenadeTemplate, GrenadeAmount},
                                                            {&EMPTemplate, EMPAmount}, {&NoiseMakerTemplate, NoiseMakerAmount}};
    // No more copies than can be thrown: five flashbangs warm three, one warms one, and a gadget
    // with no template or no amount is skipped.
    for (const auto& [gadget, amount] : carried)
        if (!gadget->empty() && amount > 0) world().PrewarmResource(gadget->path, std::min(amount, kWarmCopies));
    // Turns a camera amount into a whole number of copies, dropping any fraction before the two
    // reused ones are added. Zero stays zero, so a kit without cameras warms none.
    const auto cameras = [](float amount) { return amount > 0.0f ? int32_t(amount) + kReusedCameras : 0; };
    const std::pair<const PrefabRef*, int32_t> kit[] = {{&BreachTemplate, Breach_Amount}, {&WallBreachTemplate, WallBreach_Amount},
                                                        {&Drone_, cameras(DroneAmount)}, {&Minicam, cameras(MinicamAmount)},
                                                        {&ammoBagTemplate, ammoBag_amount}};
    // Asks only for what is short after counting the spares already there. With a hundred in the
    // kit and five spare, the request is 32 - 5 = 27, so prewarming again tops the spares up
    // instead of doubling them.
    for (const auto& [gadget, amount] : kit)
        if (!gadget->empty() && amount > 0)
            world().PrewarmResource(gadget->path, std::min(amount, kKitCopiesAtMost) - int32_t(world().SpareCount(gadget->path)));
}

// In a room the room service makes the gadget, otherwise the local world does. The result is null
// for an empty template, so callers test it before touching the object.
GameObject* Player::SpawnGadget(const PrefabRef& gadget, const Vec3& position, const Quat& rotation) {
    if (gadget.empty()) return nullptr;
    auto* rooms = world().GetService<net::RoomService>();
    if (rooms && rooms->client().InRoom()) return rooms->Spawn(gadget.path, position, rotation);
    // Without a room this peer is the whole game.
    return world().InstantiateResource(gadget.path, position, rotation);
}

// Falls back to the operator's own facing when there is no camera. The throw and the drawn arc
// both take their direction from here, which keeps them in line with each other.
Vec3 Player::ViewForward() const {
    if (const Camera* c = cam.get()) return c->transform().forward();
    return transform().forward();
}

// Shared by the four hand-thrown gadgets. The use is counted for the daily mission before the
// spawn, so it counts whatever the spawn returns. The gadget starts at the launch point, or at the
// operator's position if none is set.
GameObject* Player::ThrowGadget(const PrefabRef& gadget, float speed) {
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    const GameObject* launch = flashbanglaunch.get();
    const Vec3 from = launch ? launch->transform().position() : transform().position();
    Random& r = world().random();
    // Drawn in separate declarators so the order x, y, z is fixed. Written as arguments of one
    // call, the order of the draws would be up to the compiler. The angles only turn the object;
    // its flight follows the view.
    const float x = r.Range(0.0f, 360.0f), y = r.Range(0.0f, 360.0f), z = r.Range(0.0f, 360.0f);
    GameObject* thrown = SpawnGadget(gadget, from, Quat::Euler(x, y, z));
    // A gadget without a rigid body is still spawned, but gets no speed.
    if (thrown)
        if (auto* body = thrown->GetComponent<Rigidbody>()) body->SetVelocity(ViewForward() * speed);
    return thrown;
}

// Runs a tenth of a second after the throw, when the amount has already been spent. The model in
// the hand is hidden just before the thrown copy appears, so the two are not seen together.
void Player::InstantiateFlashbang() {
    if (GameObject* m = FlashBangMesh.get()) m->SetActive(false);
    ThrowGadget(flashbang, kThrowSpeed);
}

void Player::InstantiateEMP() {
    if (GameObject* m = EMPMesh.get()) m->SetActive(false);
    ThrowGadget(EMPTemplate, kThrowSpeed);
}

void Player::InstantiateNoiseMaker() {
    if (GameObject* m = NoiseMakerMesh.get()) m->SetActive(false);
    ThrowGadget(NoiseMakerTemplate, kThrowSpeed);
}

// holdTimer stops counting once the throw clears HoldingThrowable, so the delay before this call
// does not shorten the fuse. A throw at 1.4 gives a fuse of 1.4 seconds; one that leaves by itself
// gives about 0.3.
void Player::InstantiateGrenade() {
    if (GameObject* m = GrenadeMesh.get()) m->SetActive(false);
    // The grenade was cooked in the hand: what is left of the hold is its fuse.
    if (GameObject* g = ThrowGadget(GrenadeTemplate, kThrowSpeed))
        if (auto* fuse = g->GetComponent<Fuse>()) fuse->timer = holdTimer;
}

void Player::InstantiateAmmoBag() {
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    // The bag does not go through ThrowGadget: it starts one metre ahead of the view, keeps the
    // view's rotation instead of a random one, and is only tossed. Without a camera the operator's
    // transform stands in for the view.
    const Camera* c = cam.get();
    const Transform& view = c ? c->transform() : transform();
    GameObject* bag = SpawnGadget(ammoBagTemplate, view.position() + view.forward(), view.rotation());
    if (bag)
        if (auto* body = bag->GetComponent<Rigidbody>()) body->SetVelocity(view.forward() * kBagSpeed);
}

// --- Gadget hands ---

void Player::PlayGadgets(const char* state) {
    if (Animator* a = GadgetsAnim.get()) a->Play(state, 0, 0.01f);
}

// For gadgets brought out while the gun is still being put away. A throw, a put-back or a shield
// close starts from a gadget already in the hand and uses PlayGadgets directly.
void Player::PlayGadgetsDelayed(const char* state) { AnimationPlay(0.5f, GadgetsAnim.get(), state); }

// Without an animator the answer is false, so a missing gadget animator does not block the thermal
// vision key.
bool Player::GadgetsInState(const char* state) const {
    const Animator* a = GadgetsAnim.get();
    return a && a->GetCurrentStateInfo(0).IsName(state);
}

// Shows one held model and hides the other three. The match is by address, so the argument must be
// the player's own member: a copy of the reference would match none and hide all four.
void Player::ShowHeld(const Ref<GameObject>& model) {
    for (const Ref<GameObject>* m : {&FlashBangMesh, &GrenadeMesh, &EMPMesh, &NoiseMakerMesh})
        if (GameObject* go = m->get()) go->SetActive(m == &model);
}

// --- The frame ---

void Player::UpdateGadgets(float dt) {
    // The shield goes first because opening or closing it sets IsAction, and the throwable,
    // adrenaline and ammo bag steps test that flag. A shield key pressed in the same frame as one
    // of theirs therefore wins.
    UpdateRiotShield();
    UpdateThermalVision(dt);
    UpdateThrowables(dt);
    UpdateDroneKey(dt);
    UpdateCameraPickUp();
    UpdateMinicamKey(dt);
    UpdateAdrenaline();
    UpdateSlowmoAdrenaline();
    UpdateWallChargeKey();
    UpdateBreachChargeKey();
    UpdateAmmoBag();
}

void Player::UpdateThrowables(float dt) {
    const InputState& in = world().input();
    // One row for each throwable that can be put back. The amount and flag are references, so
    // writing through a row changes the player itself, and the model is a reference because
    // ShowHeld compares addresses. The grenade has its own branch below, since it is cooked.
    struct Kind {
        KeyCode key;
        int32_t& amount;
        const Ref<GameObject>& model;
        bool& flag;
        const char* spawn;
    };
    const Kind kinds[] = {{Flashbang_Key, FlashAmount, FlashBangMesh, IsFlash, "InstantiateFlashbang"},
                          {EMP_Key, EMPAmount, EMPMesh, IsEMP, "InstantiateEMP"},
                          {NoiseMaker_Key, NoiseMakerAmount, NoiseMakerMesh, IsNoiseMaker, "InstantiateNoiseMaker"}};
    // Clears only the kind flags; HoldingThrowable is cleared separately by the throw and the
    // put-back.
    auto clearHeld = [this] { IsGrenade = IsFlash = IsEMP = IsNoiseMaker = false; };

    // Flashbang, EMP and tear gas: take, throw with "Fire1", or put back with any of their keys.
    for (const Kind& k : kinds) {
        // Taking a throwable in hand spends nothing. The amount falls only on the throw, so
        // putting it back costs nothing either.
        if (!Pressed(in, k.key) || !GunDrawn() || IsAction || k.amount <= 0) continue;
        ShowHeld(k.model);
        HoldingThrowable = true;
        // The key that takes a throwable also puts it back. Restarting at 3 makes the tests for <=
        // 2 below fail in this same frame, so one press cannot take and cancel at once.
        holdTimer = kHoldStart;
        HolsterInfinitely();
        PlayGadgetsDelayed("Flash_Hold");
        k.flag = true;
    }
    // Reads the button as held, not as newly pressed: keeping "Fire1" down from the start throws
    // as soon as the timer reaches 2.
    if (in.GetButton("Fire1") && !IsGrenade && HoldingThrowable && holdTimer <= kThrowableFrom) {
        HoldingThrowable = false;
        HolsterWeapon(0.5f);
        PlayGadgets("FlashBang");
        if (CameraShake* shake = camshake.get()) shake->ShakeOnce(1.0f, 2.0f, 0.0f, 0.5f);
        if (PlayerGFX* avatar = playerGFX.get()) avatar->ThrowAnimationGFX();
        // The kind flags choose what to spawn and spend, so this loop has to run before clearHeld
        // wipes them.
        for (const Kind& k : kinds) {
            if (!k.flag) continue;
            Invoke(k.spawn, 0.1f);
            k.amount = std::max(0, k.amount - 1);
        }
        clearHeld();
        KitChanged();
    }
    // Any of the three keys cancels whichever of the three is held. A throw earlier in this frame
    // has already cleared HoldingThrowable, so it cannot be cancelled as well.
    const bool putBack = Pressed(in, Flashbang_Key) || Pressed(in, EMP_Key) || Pressed(in, NoiseMaker_Key);
    if (putBack && HoldingThrowable && !IsGrenade && holdTimer <= kThrowableFrom) {
        HoldingThrowable = false;
        HolsterWeapon(0.5f);
        PlayGadgets("FlashbangCancel");
        clearHeld();
    }
    // Counts for every kind in the hand. For the three that can be put back it may run below zero
    // without effect, as only the grenade is released by the timer.
    if (HoldingThrowable) holdTimer -= dt;

    // The grenade is cooked: it cannot go back, and leaves the hand by itself near the end of its fuse.
    if (Pressed(in, Grenade_Key) && GunDrawn() && !IsAction && GrenadeAmount > 0) {
        ShowHeld(GrenadeMesh);
        HoldingThrowable = true;
        // This flag keeps the throw and put-back branches above away from a cooked grenade.
        IsGrenade = true;
        holdTimer = kHoldStart;
        HolsterInfinitely();
        PlayGadgetsDelayed("Flash_Hold");
    }
    // Holding "Fire1" releases at 2.0, and without it the grenade goes at 0.3. The timer keeps its
    // low value after the throw, so the two flags cleared below are what stop a second release in
    // the next frame.
    if ((in.GetButton("Fire1") || holdTimer <= kGrenadeAutoThrow) && IsGrenade && HoldingThrowable &&
        holdTimer <= kThrowableFrom) {
        HoldingThrowable = false;
        GrenadeAmount = std::max(0, GrenadeAmount - 1);
        HolsterWeapon(0.5f);
        PlayGadgets("FlashBang");
        if (CameraShake* shake = camshake.get()) shake->ShakeOnce(1.0f, 2.0f, 0.0f, 0.5f);
        if (PlayerGFX* avatar = playerGFX.get()) avatar->ThrowAnimationGFX();
        Invoke("InstantiateGrenade", 0.1f);
        IsGrenade = false;
        KitChanged();
    }
    // Comes last so that a throw or put-back made in this frame hides the arc at once.
    UpdateThrowArc();
}

// Redraws the predicted path in each frame a throwable is held. The line object is switched only
// when its state has to change.
void Player::UpdateThrowArc() {
    LineRenderer* arc = throwArc.get();
    if (!arc) return;
    GameObject& line = arc->gameObject();
    if (!HoldingThrowable) {
        if (line.activeSelf()) line.SetActive(false);
        return;
    }
    if (!line.activeSelf()) line.SetActive(true);
    // The throw's own flight: along the view at the throw speed, falling under gravity, sampled every
    // tenth of a second (two seconds at most) and cut where it first meets a wall or the floor.
    constexpr int kPoints = 20;
    // The first point is the launch point at time zero, so twenty points reach 19 * 0.1 = 1.9
    // seconds.
    constexpr float kStep = 0.1f;
    // A fixed value, not read from the physics service. The arc matches the real flight only while
    // the world's gravity is the same.
    const Vec3 gravity{0.0f, -9.81f, 0.0f};
    const GameObject* launch = flashbanglaunch.get();
    const Vec3 from = launch ? launch->transform().position() : transform().position();
    const Vec3 velocity = ViewForward() * kThrowSpeed;
    auto* physics = world().GetService<PhysicsService>();
    // Room for all points first, so each index written below exists; the count is cut to the
    // points used at the end.
    arc->SetPositionCount(kPoints);
    Vec3 last = from;
    int count = 0;
    arc->SetPosition(count++, from);
    for (int i = 1; i < kPoints; ++i) {
        const float t = kStep * static_cast<float>(i);
        // Position after t seconds. With a level view, t = 1 gives 20 metres ahead and 0.5 * 9.81
        // = 4.905 metres down.
        Vec3 p = from + velocity * t + gravity * (0.5f * t * t);
        RaycastHit hit;
        // Tests the straight piece between two neighbouring samples, so a thin wall between them
        // is still found. Without a physics service nothing blocks and the whole arc is drawn.
        const bool blocked = physics && physics->Linecast(last, p, hit, AllSolids);
        if (blocked) p = hit.point;
        arc->SetPosition(count++, p);
        if (blocked) break;
        last = p;
    }
    // Drops the unused tail. A hit at i = 6 leaves seven points, the last of them on the surface.
    arc->SetPositionCount(count);
}

void Player::UpdateAmmoBag() {
    if (!Pressed(world().input(), AmmoBag_Key) || !GunDrawn() || IsAction || ammoBag_amount <= 0) return;
    // Spent at the key press, while the bag itself appears 0.7 seconds later, from wherever the
    // view points by then.
    ammoBag_amount -= 1;
    HolsterWeapon(0.8f);
    PlayGadgetsDelayed("ThrowBag");
    Invoke("InstantiateAmmoBag", 0.7f);
    KitChanged();
}

// --- Adrenaline ---

void Player::UpdateAdrenaline() {
    if (!Pressed(world().input(), AdrenalineHealth_Key)) return;
    // adrenaline_speed is set at the press, so a second dose is refused while the first still
    // runs.
    if (IsAction || adrenaline_speed || AdrenalineHealth_Amount <= 0) return;
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    AdrenalineHealth_Amount -= 1;
    KitChanged();
    HolsterWeapon(1.0f);
    PlayGadgetsDelayed("Adrenaline");
    // Drops calls left from an earlier dose; an old stop still waiting would cut the new bonus
    // short.
    CancelInvoke("AdrenalineSpeedStart");
    CancelInvoke("AdrenalineSpeedStop");
    // The stop is counted from the press, so the injection's one second is added to it: a duration
    // of 10 ends the bonus 11 seconds after the key.
    Invoke("AdrenalineSpeedStart", 1.0f);
    Invoke("AdrenalineSpeedStop", duration + 1.0f);
    // The speed bonus starts with the press; the health comes with the injection a second later.
    adrenaline_speed = true;
}

void Player::AdrenalineSpeedStart() {
    adrenaline_speed = true;
    // The whole choice is the amount added, judged on the health before the injection: 20 becomes
    // 90, 50 becomes 120 and 60 becomes 90.
    health += health <= 50 ? 70 : 30;
}

void Player::UpdateSlowmoAdrenaline() {
    if (!Pressed(world().input(), AdrenalineSlowmo_Key)) return;
    // The flag is raised at the press and lowered by AdrenalineSlowmoStop, so the key is ignored
    // during the wait as well as during the slow motion.
    if (IsAction || adrenaline_slowmo || adrenaline_slowmo_amount <= 0) return;
    adrenaline_slowmo_amount -= 1;
    HolsterWeapon(1.0f);
    PlayGadgetsDelayed("Adrenaline");
    Invoke("AdrenalineSlowmoStart", 2.0f);
    Invoke("AdrenalineSlowmoStop", 3.2f);
    adrenaline_slowmo = true;
}

void Player::AdrenalineSlowmoStart() {
    world().time().SetTimeScale(0.3f);
    // Scaled together with time: 0.02 * 0.3 = 0.006, which keeps fifty physics steps per real
    // second. Leaving it at 0.02 would make movement jerky in slow motion.
    world().time().SetFixedDeltaTime(0.006f);
    if (GameObject* screen = adrenaline_slowmo_screen.get()) screen->SetActive(true);
}

void Player::AdrenalineSlowmoStop() {
    world().time().SetTimeScale(1.0f);
    // Both values go back together, as the pair set by AdrenalineSlowmoStart.
    world().time().SetFixedDeltaTime(0.02f);
    adrenaline_slowmo = false;
    if (GameObject* screen = adrenaline_slowmo_screen.get()) screen->SetActive(false);
}

// --- Thermal and night vision ---

void Player::UpdateThermalVision(float dt) {
    const InputState& in = world().input();
    // The two state tests ignore the key while the goggles are still going on or coming off, so a
    // quick second press cannot toggle them halfway.
    if (Pressed(in, ThermalVision_Key) && !GadgetsInState("NightVision") && !GadgetsInState("NightVisionClose") &&
        GunDrawn() && ThermalVisionAmount > 0.0f) {
        HolsterWeapon(1.0f);
        // Toggled at the press, not when the overlay appears, so the seconds start to run down in
        // this same frame.
        IsUsingThermalVision = !IsUsingThermalVision;
        if (IsUsingThermalVision) {
            PlayGadgetsDelayed("NightVision");
            Invoke("OpenNV", 1.0f);
        } else {
            PlayGadgetsDelayed("NightVisionClose");
            Invoke("CloseNV", 0.83f);
        }
        KitChanged();
    }
    if (!IsUsingThermalVision) return;
    // Clamped to exactly zero, at which point the goggles come off just as they do on a key press.
    // With nothing left, the key no longer opens them.
    ThermalVisionAmount = std::max(0.0f, ThermalVisionAmount - dt);
    if (ThermalVisionAmount > 0.0f) return;
    IsUsingThermalVision = false;
    HolsterWeapon(1.0f);
    PlayGadgetsDelayed("NightVisionClose");
    Invoke("CloseNV", 0.83f);
    KitChanged();
}

// Switches the screen overlay and the marked targets together; CloseNV undoes both. A missing
// overlay animator does not stop the targets from showing.
void Player::OpenNV() {
    if (Animator* overlay = canvasAnims.get()) overlay->Play("OrangeVignette", 4, 0.01f);
    ThermalVisionTargets::ShowAll(world(), true);
}

void Player::CloseNV() {
    if (Animator* overlay = canvasAnims.get()) overlay->Play("IdleOrange", 4, 0.01f);
    ThermalVisionTargets::ShowAll(world(), false);
}

// Separate from thermal vision: it spends no seconds and leaves IsUsingThermalVision alone.
void Player::NightVision() {
    HolsterWeapon(1.0f);
    PlayGadgetsDelayed("NightVision");
    Invoke("OpenNightVision", 1.0f);
}

void Player::OpenNightVision() {
    NVEnabled = true;
    if (PostEffects* effect = postEffect.get()) effect->profile = NV;
    // The map's own night look (the level holder's), reached by name from below the mission.
    std::vector<Component*> maps;
    // Searches by method name, so this code needs no knowledge of the map's type. If nothing
    // declares it, the list stays empty and only the post effect changes.
    FindAllDeclaring(world(), "NightVisionOn", maps);
    for (Component* c : maps)
        c->CallMethod("NightVisionOn");
}

// --- Riot shield ---

void Player::UpdateRiotShield() {
    // The ShieldOn test makes this run once per broken shield or knockdown. It leaves ShieldOn
    // false and IsAction true, so a key press in the same frame cannot open the shield again.
    if ((ShieldHp <= 0.0f || Downed) && ShieldOn) {
        ShieldOn = false;
        IsAction = true;
        if (CameraShake* shake = camshake.get()) shake->ShakeOnce(2.0f, 5.0f, 0.0f, 0.5f);
        HolsterWeapon(1.0f);
        if (PlayerGFX* avatar = playerGFX.get()) avatar->RiotShieldClose();
        PlayGadgets("CloseShield");
    }
    if (!Pressed(world().input(), RiotShield_Key)) return;
    if (ShieldOn) {
        ShieldOn = false;
        IsAction = true;
        // A close before the shield was up must not raise it afterwards.
        CancelInvoke("RiotShieldOpen");
        HolsterWeapon(1.0f);
        if (PlayerGFX* avatar = playerGFX.get()) avatar->RiotShieldClose();
        PlayGadgets("CloseShield");
    } else if (!IsAction && ShieldHp > 10.0f) {
        // Opening takes more than 10 points, though a shield already open lasts down to zero. The
        // flag is set at the press, so the key can also close the shield during the 1.3 seconds
        // before it is up.
        ShieldOn = true;
        IsAction = true;
        HolsterInfinitely();
        PlayGadgetsDelayed("OpenShield");
        if (PlayerGFX* avatar = playerGFX.get()) avatar->OpenShield();
        Invoke("RiotShieldOpen", 1.3f);
    }
}

void Player::RiotShieldOpen() {
    if (PlayerGFX* avatar = playerGFX.get()) avatar->RiotShieldOpen();
    // Sets the flag again when the shield is up, which is why a close by key has to cancel this
    // call.
    ShieldOn = true;
}

void Player::RiotShieldHit() {
    if (CameraShake* shake = camshake.get()) shake->ShakeOnce(1.0f, 3.0f, 0.0f, 0.5f);
    // Takes one point per call and stops at zero. The close is not done here: the next
    // UpdateRiotShield sees the empty shield and plays it.
    ShieldHp = std::max(0.0f, ShieldHp - 1.0f);
    KitChanged();
}

} // namespace kestrel
