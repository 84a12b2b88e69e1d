// Hand-signal commands to the AI teammate: the command buttons, the six commands with their hand
// signs, the labelled marker every player in the room sees, the orders given to the teammate, its
// placing at the mission start, and the two scripted gestures that share the hand-sign path.
#include <array>

#include "ai/AllyAI.h"
#include "common/MissionHub.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/World.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/Camera.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"

namespace kestrel {

namespace {
/// Metres the command ray reaches, and how far ahead its fallback point lies.
constexpr float kCommandReach = 20.0f;
constexpr float kFallback = 10.0f;
/// Metres above the operator's centre that follow and stop are marked.
constexpr float kMarkAbove = 1.2f;
/// Seconds the watch order lasts.
constexpr float kWatchSeconds = 4.0f;
/// Seconds the gun stays away for a hand sign.
constexpr float kSignHolster = 0.9f;

struct CommandSign {
    KeyCode key;
    /// The gamepad button that gives it while the command buttons are open.
    KeyCode pad;
    const char* sign;
    const char* method;
};
// Pad: the face button Y opens the buttons; the cross points up move, right watch, down follow,
// left stop; the shoulders give the two gadgets.
constexpr std::array<CommandSign, 6> kCommands{{
    {KeyCode::U, KeyCode::JoystickButton11, "HandsignPoint", "AllyMove"},
    {KeyCode::I, KeyCode::JoystickButton14, "HandsignWatch", "AllyWatch"},
    {KeyCode::O, KeyCode::JoystickButton12, "HandsignFollow", "AllyFollow"},
    {KeyCode::P, KeyCode::JoystickButton9, "HandsignPoint", "AllyGadget1"},
    {KeyCode::J, KeyCode::JoystickButton10, "HandsignPoint", "AllyGadget2"},
    {KeyCode::K, KeyCode::JoystickButton13, "HandsignStop", "AllyStop"},
}};
constexpr KeyCode kPadOpen = KeyCode::JoystickButton3;

/// A door turns on a hinge; the greybox doors without one sit on the door layer.
bool IsDoor(const GameObject& go) {
    const int doorLayer = go.world().layers().IndexOf("Door");
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        if (doorLayer >= 0 && t->gameObject().layer() == doorLayer) return true;
        for (const auto& c : t->gameObject().components())
            if (c->type().name() == "HingeJoint") return true;
    }
    return false;
}
} // namespace

AllyAI* Player::Teammate() const { return Ally.get(); }

void Player::UpdateCommands() {
    const InputState& in = world().input();
    if (in.GetKeyDown(KeyCode::Y) || in.GetKeyDown(kPadOpen)) OpenCommandBox();
    if (!GunDrawn() || IsAction) return;
    for (size_t i = 0; i < kCommands.size(); ++i)
        if (in.GetKeyDown(kCommands[i].key) || (CommandOpen && in.GetKeyDown(kCommands[i].pad))) {
            Command(static_cast<int32_t>(i));
            return;
        }
}

void Player::OpenCommandBox() {
    const bool show = !CommandOpen;
    CommandOpen = show;
    if (MissionHub* m = manager.get())
        for (const Ref<GameObject>& button : m->Commands)
            if (GameObject* b = button.get()) b->SetActive(show);
}

void Player::Command(int32_t i) {
    if (MissionHub* m = manager.get())
        for (const Ref<GameObject>& button : m->Commands)
            if (GameObject* b = button.get()) b->SetActive(false);
    CommandOpen = false;
    HolsterCommand(kSignHolster);
    if (i < 0 || static_cast<size_t>(i) >= kCommands.size()) return;
    const CommandSign& c = kCommands[static_cast<size_t>(i)];
    AnimationPlay(0.0f, GadgetsAnim.get(), c.sign);
    Invoke(c.method, 0.2f);
}

Vec3 Player::CommandFallback() const {
    const Camera* view = cam.get();
    const Transform& t = view ? view->transform() : transform();
    return t.position() + t.forward() * kFallback;
}

bool Player::RaycastAlly() {
    hitDoor = false;
    PhysicsService* physics = PhysicsService::Of(world());
    const Camera* view = cam.get();
    if (!physics || !view) return false;
    RaycastHit hit;
    if (!physics->Raycast(view->transform().position(), view->transform().forward(), hit, kCommandReach, AllSolids))
        return false;
    hitPoint = hit.point;
    hitNormal = hit.normal;
    hitDoor = IsDoor(hit.collider->gameObject());
    return true;
}

void Player::Mark(const Vec3& position, int32_t index) {
    if (PlayerGFX* avatar = playerGFX.get()) avatar->OpenNotificationUI(position, index);
}

void Player::AllyMove() {
    Vec3 target;
    if (RaycastAlly()) {
        Mark(hitPoint, 0);
        // Aimed at a door, the ground below the point: the door's normal would lead through the wall.
        target = manager ? manager->RaycastEstimate(hitPoint, hitDoor ? Vec3{} : hitNormal) : hitPoint;
    } else {
        const Vec3 p = CommandFallback();
        Mark(p, 0);
        target = manager ? manager->RaycastEstimate(p, Vec3::Up()) : p;
    }
    if (AllyAI* ally = Teammate()) ally->Move(target);
}

void Player::AllyWatch() {
    const Vec3 p = RaycastAlly() ? hitPoint : CommandFallback();
    Mark(p, 1);
    if (AllyAI* ally = Teammate()) {
        ally->WatchArea(p, kWatchSeconds);
        if (!ally->IsDownedOrFlashed) ally->Say("Holding");
    }
}

void Player::AllyFollow() {
    Mark(transform().position() + Vec3::Up() * kMarkAbove, 2);
    if (AllyAI* ally = Teammate()) ally->Follow();
}

void Player::AllyStop() {
    Mark(transform().position() + Vec3::Up() * kMarkAbove, 5);
    if (AllyAI* ally = Teammate()) ally->Stop();
}

void Player::AllyGadget1() {
    gadget1 = true;
    gadget2 = false;
    if (AllyAI* ally = Teammate()) CheckGadget(ally->allystats.Gadget1, 1);
    else AllyThrowGadget(0, 0);
}

void Player::AllyGadget2() {
    gadget1 = false;
    gadget2 = true;
    if (AllyAI* ally = Teammate()) CheckGadget(ally->allystats.Gadget2, 2);
    else AllyPlaceBreach(0);
}

void Player::CheckGadget(AllyStats::Gadgets gadget, int32_t slot) {
    using G = AllyStats::Gadgets;
    switch (gadget) {
    case G::Grenade: AllyThrowGadget(static_cast<int32_t>(AllyThrowable::Grenade), slot); break;
    case G::Flash: AllyThrowGadget(static_cast<int32_t>(AllyThrowable::Flashbang), slot); break;
    case G::EMP: AllyThrowGadget(static_cast<int32_t>(AllyThrowable::EMP), slot); break;
    case G::Ammo: AllyThrowGadget(static_cast<int32_t>(AllyThrowable::AmmoBag), slot); break;
    case G::Gas: AllyThrowGadget(static_cast<int32_t>(AllyThrowable::TearGas), slot); break;
    case G::Breach: AllyPlaceBreach(slot); break;
    case G::Shield: AllyUseShield(); break;
    }
}

void Player::PlayerNotificationGadget(const Vec3& position) { Mark(position, gadget2 ? 4 : 3); }

void Player::AllyThrowGadget(int32_t kind, int32_t slot) {
    AllyAI* ally = Teammate();
    if (RaycastAlly()) {
        PlayerNotificationGadget(hitPoint);
        if (ally) ally->ThrowFlash(hitPoint, hitNormal, kind, slot);
    } else {
        const Vec3 p = CommandFallback();
        PlayerNotificationGadget(p);
        if (ally) ally->ThrowFlash(p, Vec3::Up(), kind, slot);
    }
}

void Player::AllyPlaceBreach(int32_t slot) {
    AllyAI* ally = Teammate();
    if (RaycastAlly()) {
        const Vec3 p = hitPoint + hitNormal * 0.02f;
        PlayerNotificationGadget(p);
        if (ally) ally->PlaceBreach(p, hitNormal, slot);
    } else if (ally) {
        // Aimed at nothing: no spot to mark, but a charge already placed still goes off.
        ally->PlaceBreach(Vec3{}, Vec3{}, slot);
    }
}

void Player::AllyUseShield() {
    AllyAI* ally = Teammate();
    const bool hit = RaycastAlly();
    const Vec3 p = hit ? hitPoint : CommandFallback();
    PlayerNotificationGadget(p);
    if (!ally) return;
    const Vec3 ground = manager ? manager->RaycastEstimate(p, hit ? hitNormal : Vec3::Up()) : p;
    ally->OpenShield(ground);
}

void Player::TeleportAI(const Vec3& spawn) {
    Ally = world().FindObjectOfType<AllyAI>();
    AllyAI* ally = Ally.get();
    if (!ally) return;
    ally->player = &gameObject();
    ally->Teleport(spawn);
}

void Player::CoverEyes() {
    HolsterCommand(2.3f);
    AnimationPlay(0.0f, GadgetsAnim.get(), "HandCovereyes");
}

void Player::HandFly() {
    HolsterCommand(10.0f);
    AnimationPlay(0.0f, GadgetsAnim.get(), "HandFly");
}

} // namespace kestrel
