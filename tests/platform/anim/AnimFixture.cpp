/*
 * Builds the rig the animation tests share, a Body with an Arm that carries a Hand, once the
 * component types and the service are registered, and provides pose-holding clips and animators to
 * play on it.
 */
#include "AnimFixture.h"

#include "platform/anim/RegisterAnimTypes.h"
#include "platform/core/Reflect.h"

namespace kestrel::test {

void EventProbe::Reflect(TypeInfo<EventProbe>& t) {
    t.invokable("Step", &EventProbe::Step);
    t.invokable("Say", &EventProbe::Say);
    t.invokable("Count", &EventProbe::Count);
}

AnimFixture::AnimFixture() {
    RegisterAnimTypes(tw.types());
    tw.Register<EventProbe>();
    tw->AddService<AnimationService>();
    body = tw->CreateGameObject("Body");
    arm = tw->CreateGameObject("Arm");
    hand = tw->CreateGameObject("Hand");
    arm->transform().SetParent(&body->transform(), false);
    hand->transform().SetParent(&arm->transform(), false);
    hand->transform().SetLocalPosition({0, 0, 5});
}

void AnimFixture::HoldClip(const std::string& name, float x, float length, bool loop) {
    Clip(name, {{"length", length},
                {"loop", loop},
                {"tracks", {{"Arm", {{"position", {{0, {x, 0, 0}}, {length, {x, 0, 0}}}}}}}}});
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed load
// the animator is still returned.
Animator* AnimFixture::Animate(const std::string& controller) {
    auto* a = body->AddComponent<Animator>();
    EXPECT_TRUE(a->SetController(controller));
    return a;
}

} // namespace kestrel::test
