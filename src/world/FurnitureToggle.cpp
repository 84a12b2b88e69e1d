#include "world/FurnitureToggle.h"

#include "common/MissionHub.h"
#include "common/MissionOperator.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/Camera.h"

namespace kestrel {

namespace {
/// Metres a press can reach along the view; the reach that counts is the player's distance.
constexpr float kPointerReach = 100.0f;

/// The pointer is free to touch the world: not captured for looking, and not over the UI. Only a
/// touch screen (or its stand-in) leaves it so during play.
bool PointerFree(World& world, Vec2 at) {
    auto* input = world.GetService<InputService>();
    if (!input || input->devices().cursor().locked()) return false;
    const auto& overUi = input->devices().pointerOverUi;
    return !(overUi && overUi(at));
}
} // namespace

void FurnitureToggle::Awake() { open_ = false; }

void FurnitureToggle::Start() { hub_ = world().FindObjectOfType<MissionHub>(true); }

void FurnitureToggle::FindPlayer() {
    if (Player_ || !findLocalPlayer) return;
    MissionHub* hub = hub_.get();
    if (MissionOperator* op = hub ? hub->player.get() : nullptr) Player_ = &op->gameObject();
}

bool FurnitureToggle::PointerOnMe(bool& pressed) {
    InputState& in = world().input();
    // With the pointer free (a touch screen, or a desktop whose pointer is not held for looking) a
    // press reaches what lies under the pointer, where a tap landed; otherwise under the crosshair.
    const bool free = PointerFree(world(), in.mousePosition());
    const bool interact = in.GetButtonDown("Interact");
    const bool tap = free && (interact || in.GetKeyDown(KeyCode::Mouse0));
    pressed = interact || tap;
    if (!pressed && !Kind().namesItself) return false;
    Camera* cam = ViewCamera(pressed);
    PhysicsService* physics = PhysicsService::Of(world());
    if (!cam || !physics) return false;
    const Ray ray = tap ? cam->ScreenPointToRay(in.mousePosition()) : cam->ViewportPointToRay({0.5f, 0.5f});
    RaycastHit hit;
    if (!physics->Raycast(ray.origin, ray.direction, hit, kPointerReach, LayerMask::Everything(),
                          physics::QueryTriggers::Ignore))
        return false;
    return hit.collider && hit.collider->GetComponentInParent<FurnitureToggle>() == this;
}

Camera* FurnitureToggle::ViewCamera(bool pressed) {
    MissionHub* hub = hub_.get();
    if (MissionOperator* op = hub ? hub->player.get() : nullptr)
        if (Camera* c = op->ViewCamera()) return c;
    // Without the operator's own camera the scene is searched, which walks it: on a press only.
    if (pressed && (!camera_ || !camera_->isActiveAndEnabled())) camera_ = Camera::Main(world());
    return camera_.get();
}

void FurnitureToggle::Update() {
    FindPlayer();
    const GameObject* player = Player_.get();
    if (!player) return;
    const ToggleKind& kind = Kind();
    const bool near = Vec3::Distance(player->transform().position(), transform().position()) < kind.reach;
    if (!near) return;
    bool pressed = false;
    if (!PointerOnMe(pressed)) return;
    if (kind.namesItself) log::Write(log::Level::Info, "object name"); // every frame: no formatting
    if (pressed) Toggle();
}

void FurnitureToggle::Toggle() {
    if (open_) Closing();
    else Opening();
}

void FurnitureToggle::Opening() {
    log::Info("{}", Kind().openLog);
    if (Animator* a = anim.get()) a->Play(Kind().openState, 0, 0.01f);
    open_ = true;
}

void FurnitureToggle::Closing() {
    log::Info("{}", Kind().closeLog);
    if (Animator* a = anim.get()) a->Play(Kind().closeState, 0, 0.01f);
    open_ = false;
}

} // namespace kestrel
