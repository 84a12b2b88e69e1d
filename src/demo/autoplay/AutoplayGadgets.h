#pragma once
// The autoplay operator's door charges and drone, used through their keys as a person would: a closed
// door met on the way is breached when a door charge is in the kit (walk up, face it, place, detonate),
// and once a mission, with a drone in the kit and no fight on, the drone is thrown, driven a few
// metres ahead while looking through it, and left. Each frame it says what it wants of the operator's
// body (a walk, a look) and presses the keys itself; while it is busy the operator does nothing else.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class GameObject;
class OperatorHands;
class Player;
class World;

/// What the gadget use wants of the operator this frame.
struct GadgetWish {
    /// The gadget use holds the operator this frame.
    bool busy = false;
    /// Walk to `walkTo` (feet), or else, when `face`, turn the view to `faceAt`.
    bool walk = false;
    Vec3 walkTo;
    bool face = false;
    Vec3 faceAt;
};

class AutoplayGadgets {
public:
    explicit AutoplayGadgets(World& world) : world_(world) { doors_.reserve(16); }

    /// Decides this frame's gadget use. `mayStart` is false while a fight is on: what is under way goes
    /// on, nothing new begins. `viewYaw` is where the view looks now, degrees.
    GadgetWish Decide(Player* player, const Vec3& feet, const Vec3& eye, float viewYaw, OperatorHands& hands,
                      bool mayStart, double now);
    /// How many doors it breached and drone looks it took this mission.
    int breaches() const { return breaches_; }
    int droneLooks() const { return droneLooks_; }

private:
    enum class Step { Idle, ToDoor, FaceDoor, Placing, Detonating, DroneThrow, DroneOpen, DroneDrive, DroneClose };
    struct Door {
        Ref<GameObject> leaf;
        float closedYaw = 0.0f;
        bool done = false;
    };

    void FindDoors();
    /// A closed door within reach of the walk, or null.
    Door* DoorAhead(const Vec3& feet, const Vec3& eye, float viewYaw);
    /// Where to stand before the door, on this side of it.
    Vec3 StandPoint(const GameObject& leaf, const Vec3& feet) const;
    void Begin(Step step, double now);
    void End();

    World& world_;
    std::vector<Door> doors_;
    bool doorsFound_ = false;
    Step step_ = Step::Idle;
    double stepAt_ = 0.0;
    double startedAt_ = -1.0;
    size_t door_ = 0;
    Vec3 stand_;
    bool droneLooked_ = false;
    /// When the drone was first possible to send: it goes a few seconds later.
    double clearingSince_ = -1.0;
    int breaches_ = 0, droneLooks_ = 0;
};

} // namespace kestrel
