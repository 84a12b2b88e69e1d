#pragma once
// The scripted action of the maps that carry it: the plane that is hit, lurches and loses its door;
// the ship that sways; the crash site held against waves of hostiles; and the bomb train stopped in
// three phases. One component per map, its kind chosen by one of the four flags; every step is a
// one-way run of flags that nothing resets within a mission. The operator is reached through its
// mission face and its gestures by name, the hostiles by their reflected names only.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;
class Animator;
class CameraShake;
class DetectObstruction;
class DetectPlayerEvent;
class GameObject;
class Manager;
class MissionOperator;
class ParticleSystem;

class LevelEventManager final : public Component {
public:
    /// The continuous shake runs while this is set; magnitude and roughness per shaker.
    bool CamShakeLoop = false;
    float CamshakeloopPower = 0.0f, CamshakeloopFreq = 0.0f;
    float Camshake2loopPower = 0.0f, Camshake2loopFreq = 0.0f;
    /// The local operator's view shake and damage shake, taken when it first exists.
    Ref<CameraShake> s, s2;
    /// Found on creation.
    Ref<Manager> m;
    /// The local operator, taken from the controller when it first has one.
    Ref<MissionOperator> p;

    // --- Plane ---
    bool IsPlane = false;
    Ref<DetectObstruction> explosionTrigger;
    bool planeHullBreach = false, planeDoorBreach = false;
    Ref<Animator> PlaneAnimator;
    /// First lurch, second lurch, door breach.
    Ref<DetectObstruction> flyTrigger, flyTrigger2, endTrigger;
    /// The open door.
    Ref<DetectPlayerEvent> jumpOutTrigger;
    /// Newtons, applied each second the operator is in the door volume.
    Vec3 JumpOutForce;
    /// Newtons upward, each second the floor lifts the operator.
    float FlyForce = 0.0f;
    bool JumpedOut = false, FlyTriggered = false, IsFly = false, Fly2Triggered = false;

    // --- Ship ---
    bool IsShip = false;
    Ref<DetectObstruction> SwayTrigger;
    Ref<Animator> ShipAnim;

    // --- Crash site ---
    bool IsCrash = false;
    /// Wave templates; only their names are used, as resources under "Spawnables/EnemySubPrefabs/".
    std::vector<Ref<GameObject>> enemiesToSpawn;
    /// Wave spawn points (patrol nodes); a hostile comes up 1.25 m below the node, on the ground.
    std::vector<Ref<GameObject>> spawns;
    int32_t enemyKillsNeeded = 0;

    // --- Subway ---
    bool IsSubway = false;
    Ref<Animator> trainAnim;
    Ref<ParticleSystem> psSubway;
    /// Where operator and teammate land after the explosion.
    std::vector<Ref<GameObject>> afterExplosionSpawns;
    /// Parents of each phase's hostiles.
    Ref<GameObject> enemiesParent1_A, enemiesParent2_A, enemiesParent3_A;
    /// The hostiles found under each parent at the last check.
    std::vector<Ref<GameObject>> enemiesParent1, enemiesParent2, enemiesParent3;

    /// Crash: seconds since creation.
    float timer = 0.0f;
    bool isSway = false, spawn = false;
    /// Crash: hostiles asked for so far, in steps of 5.
    int32_t enemiesSpawned = 0;
    bool subwayStarted = false, phase1 = false, phase2 = false, phase3 = false;

    // --- Scheduled by name ---
    void FinishPlayerFly();
    void Survive();
    /// Host: the next wave of 5, until 40 have been asked for.
    void SpawnEnemiesLow();
    /// Host: 10 hostiles at once; nothing in the game schedules it.
    void SpawnEnemies();
    void SubwayCheck();
    void StopCamshake();
    void SubwayExplosion();
    void HandRaise();

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<LevelEventManager>& t);

private:
    void TakePlayer();
    /// Writes a scripted event to the world's event log, when someone listens.
    void Report(const char* event, int32_t value = 0);
    void Plane(float dt);
    void Ship();
    void Crash(float dt);
    void Subway();
    /// Both continuous shakes, each frame, ending over `fadeOut` seconds once the loop stops.
    void LoopShake(float fadeOut);
    void ShowExtract();
    void SetProgress(const char* text);
    /// One wave hostile of template `index` at a random spawn node.
    void SpawnOne(size_t index);
    /// Refills `out` with the live hostiles under `parent`; true when there are none.
    bool PhaseClear(const Ref<GameObject>& parent, std::vector<Ref<GameObject>>& out);
};

} // namespace kestrel
