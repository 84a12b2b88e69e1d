#pragma once
// Small behaviours for sample scenes and engine checks: they exercise every phase, delayed calls,
// routines and the random source, so the headless runner has something real to step.
#include "platform/core/World.h"

namespace kestrel {

/// Turns its object at a constant rate.
class Spinner : public Component {
public:
    Vec3 degreesPerSecond{0, 45, 0};
    void Update() override;
    static void Reflect(TypeInfo<Spinner>& t);
};

/// Moves its object up and down around where it started, in fixed steps.
class Bobber : public Component {
public:
    float amplitude = 0.25f; ///< metres
    float period = 2.0f;     ///< seconds per cycle
    void Start() override;
    void FixedUpdate() override;
    static void Reflect(TypeInfo<Bobber>& t);

private:
    Vec3 origin_;
};

/// Wanders inside a box, choosing a new goal from the world's random source on a repeating delay.
class Wanderer : public Component {
public:
    Vec3 areaCenter;
    Vec3 areaSize{10, 0, 10};
    float speed = 1.5f;        ///< metres per second
    float retargetEvery = 2.0f; ///< seconds
    int32_t goalsChosen = 0;
    void Start() override;
    void Update() override;
    void PickGoal();
    static void Reflect(TypeInfo<Wanderer>& t);

private:
    Vec3 goal_;
};

/// Blinks a target object on and off with a routine.
class Blinker : public Component {
public:
    Ref<GameObject> target;
    float onSeconds = 0.5f;
    float offSeconds = 0.5f;
    int32_t blinks = 0;
    void Start() override;
    static void Reflect(TypeInfo<Blinker>& t);

private:
    Routine Blink();
};

void RegisterDemoTypes(TypeRegistry& types);

} // namespace kestrel
