/*
 * Moves, turns and blinks sample objects. Turning and wandering run per frame scaled by delta
 * time, the bob runs in fixed steps, and the blink is an endless routine. Start records the rest
 * position, picks the first goal or launches the routine that the later work relies on.
 */
#include "demo/DemoComponents.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void Spinner::Update() { transform().Rotate(degreesPerSecond * world().time().deltaTime()); }

void Spinner::Reflect(TypeInfo<Spinner>& t) {
    t.field("degreesPerSecond", &Spinner::degreesPerSecond).doc("Euler degrees per second");
}

void Bobber::Start() { origin_ = transform().localPosition(); }

void Bobber::FixedUpdate() {
    // The phase comes from the total fixed time, so bobbers with equal periods move in step. The
    // floor of 0.01 keeps a zero or negative period from dividing by zero or reversing the motion.
    // With a period of 2, the top is reached at 0.5 s.
    float phase = static_cast<float>(world().time().fixedTime()) / std::max(0.01f, period) * 2.0f * kPi;
    transform().SetLocalPosition(origin_ + Vec3::Up() * (std::sin(phase) * amplitude));
}

void Bobber::Reflect(TypeInfo<Bobber>& t) {
    t.field("amplitude", &Bobber::amplitude).doc("metres");
    t.field("period", &Bobber::period).doc("seconds per cycle");
}

void Wanderer::Start() {
    // The first goal is chosen at once; the repeating call only starts after `retargetEvery`, and
    // until then the goal would be unset.
    PickGoal();
    InvokeRepeating("PickGoal", retargetEvery, retargetEvery);
}

void Wanderer::PickGoal() {
    Random& r = world().random();
    // Half the size goes to either side of the centre: a size of 10 gives -5 to 5, and a size of 0
    // keeps that axis fixed.
    Vec3 half = areaSize * 0.5f;
    goal_ = areaCenter + Vec3{r.Range(-half.x, half.x), r.Range(-half.y, half.y), r.Range(-half.z, half.z)};
    ++goalsChosen;
}

void Wanderer::Update() {
    Vec3 p = transform().position();
    // MoveTowards stops at the goal instead of overshooting, so the object rests there until the
    // next pick.
    transform().SetPosition(Vec3::MoveTowards(p, goal_, speed * world().time().deltaTime()));
}

void Wanderer::Reflect(TypeInfo<Wanderer>& t) {
    t.field("areaCenter", &Wanderer::areaCenter);
    t.field("areaSize", &Wanderer::areaSize).doc("metres");
    t.field("speed", &Wanderer::speed).doc("metres per second");
    t.field("retargetEvery", &Wanderer::retargetEvery).doc("seconds");
    t.field("goalsChosen", &Wanderer::goalsChosen);
    t.invokable("PickGoal", &Wanderer::PickGoal);
}

void Blinker::Start() { StartRoutine(Blink()); }

Routine Blinker::Blink() {
    for (;;) {
        co_await Wait(onSeconds);
        // The target is looked up afresh after each wait, since it may have been destroyed
        // meanwhile.
        if (GameObject* g = target.get()) g->SetActive(false);
        co_await Wait(offSeconds);
        if (GameObject* g = target.get()) g->SetActive(true);
        ++blinks;
    }
}

void Blinker::Reflect(TypeInfo<Blinker>& t) {
    t.field("target", &Blinker::target);
    t.field("onSeconds", &Blinker::onSeconds).doc("seconds");
    t.field("offSeconds", &Blinker::offSeconds).doc("seconds");
    t.field("blinks", &Blinker::blinks);
}

void RegisterDemoTypes(TypeRegistry& types) {
    types.Register<Spinner>();
    types.Register<Bobber>();
    types.Register<Wanderer>();
    types.Register<Blinker>();
}

} // namespace kestrel
