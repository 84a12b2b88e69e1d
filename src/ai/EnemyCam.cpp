/*
 * Runs the blink and the removal of a camera. Start sets off a repeating Linecast, which lights
 * the lamp and schedules TurnOffLight, or keeps it dark once Disabled is set. Disable sends the
 * report and DisableRPC acts on it; Disabled stops repeated reports from one peer, while removed_
 * stops repeated removals.
 */
#include "ai/EnemyCam.h"

#include "common/SimplePool.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"

namespace kestrel {

namespace {
/// Seconds: the first blink after load, the time between blinks, how long the light stays on.
constexpr float kFirstBlink = 1.0f;
constexpr float kBlinkEvery = 3.0f;
constexpr float kBlinkOn = 0.1f;
} // namespace

void EnemyCam::Reflect(TypeInfo<EnemyCam>& t) {
    t.field("ParentObject", &EnemyCam::ParentObject);
    t.field("LightEffect", &EnemyCam::LightEffect);
    t.field("Explosion", &EnemyCam::Explosion).doc("slot of the scene's effect pool");
    t.field("Disabled", &EnemyCam::Disabled);
    t.field("pv", &EnemyCam::pv);
    t.invokable("Disable", &EnemyCam::Disable);
    t.invokable("Linecast", &EnemyCam::Linecast);
    t.invokable("TurnOffLight", &EnemyCam::TurnOffLight);
    t.rpc("DisableRPC", &EnemyCam::DisableRPC);
}

void EnemyCam::Start() {
    if (!pv) pv = GetComponent<net::NetworkView>();
    TurnOffLight();
    InvokeRepeating("Linecast", kFirstBlink, kBlinkEvery);
}

void EnemyCam::Linecast() {
    GameObject* light = LightEffect.get();
    if (!light) return;
    if (Disabled) {
        light->SetActive(false);
        return;
    }
    light->SetActive(true);
    Invoke("TurnOffLight", kBlinkOn);
}

void EnemyCam::TurnOffLight() {
    if (GameObject* light = LightEffect.get()) light->SetActive(false);
}

void EnemyCam::Disable() {
    if (Disabled) return;
    // Set before sending, so further hits on this peer send nothing.
    Disabled = true;
    // The target includes this peer, so the removal runs here through the call as well; without a
    // view it is made directly.
    if (net::NetworkView* view = pv.get()) view->RPC("DisableRPC", net::RpcTarget::All);
    else DisableRPC();
}

void EnemyCam::DisableRPC() {
    if (removed_) return;
    removed_ = true;
    // With no effect to be had, the camera is still taken down.
    if (GameObject* effect = SimplePool::GiveObj(world(), Explosion)) {
        effect->transform().SetPositionAndRotation(transform().position(), Quat::Identity());
        effect->SetActive(true);
    }
    // A map's camera is no room object: each peer takes its own copy down.
    GameObject* root = ParentObject ? ParentObject.get() : &gameObject();
    root->SetActive(false);
}

} // namespace kestrel
