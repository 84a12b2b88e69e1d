#include "demo/autoplay/AutoplayGadgets.h"

#include <cmath>

#include "demo/autoplay/OperatorHands.h"
#include "platform/core/World.h"
#include "platform/fx/FractureMarker.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Rigidbody.h"
#include "player/Player.h"

namespace kestrel {

namespace {

/// A closed door this near the walk (metres, flat) and in front of the view is breached.
constexpr float kDoorReach = 2.6f;
/// Metres from the door where the charge is placed from (within the 2 m reach of the placing).
constexpr float kPlaceDistance = 1.1f;
/// Degrees a door may have swung and still count as closed.
constexpr float kClosedSlack = 8.0f;
/// Seconds into the clearing before the drone is sent ahead, and how long it is driven.
constexpr double kDroneAfter = 4.0, kDriveSeconds = 2.5;
/// Longest any one sequence may take before it is dropped, seconds.
constexpr double kGiveUp = 10.0;

float FlatDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float YawOf(const Vec3& d) { return std::atan2(d.x, d.z) * kRad2Deg; }

} // namespace

void AutoplayGadgets::FindDoors() {
    doorsFound_ = true;
    const int doorLayer = world_.layers().IndexOf("Door");
    for (FractureMarker* marker : world_.FindObjectsOfType<FractureMarker>()) {
        GameObject& go = marker->gameObject();
        // A door leaf is a hinged body on the door layer; other marked objects are not doors.
        if (go.layer() != doorLayer || !go.GetComponent<Rigidbody>()) continue;
        doors_.push_back({&go, go.transform().eulerAngles().y, false});
    }
}

AutoplayGadgets::Door* AutoplayGadgets::DoorAhead(const Vec3& feet, const Vec3& eye, float viewYaw) {
    for (Door& d : doors_) {
        GameObject* leaf = d.leaf.get();
        if (d.done || !leaf) continue;
        const Vec3 at = leaf->transform().position();
        if (FlatDistance(feet, at) > kDoorReach) continue;
        if (std::fabs(DeltaAngle(d.closedYaw, leaf->transform().eulerAngles().y)) > kClosedSlack) continue;
        if (std::fabs(DeltaAngle(viewYaw, YawOf(at - eye))) > 60.0f) continue;
        return &d;
    }
    return nullptr;
}

Vec3 AutoplayGadgets::StandPoint(const GameObject& leaf, const Vec3& feet) const {
    const Transform& t = leaf.transform();
    Vec3 n = t.forward();
    n.y = 0.0f;
    n = n.Normalized();
    if (Vec3::Dot(feet - t.position(), n) < 0.0f) n = n * -1.0f;
    Vec3 stand = t.position() + n * kPlaceDistance;
    stand.y = feet.y;
    return stand;
}

void AutoplayGadgets::Begin(Step step, double now) {
    step_ = step;
    stepAt_ = now;
    if (startedAt_ < 0.0) startedAt_ = now;
}

void AutoplayGadgets::End() {
    step_ = Step::Idle;
    startedAt_ = -1.0;
}

GadgetWish AutoplayGadgets::Decide(Player* p, const Vec3& feet, const Vec3& eye, float viewYaw, OperatorHands& hands,
                                   bool mayStart, double now) {
    GadgetWish w;
    if (!p) return w;
    if (!doorsFound_) FindDoors();
    if (step_ != Step::Idle && now - startedAt_ > kGiveUp) {
        // Something got in the way (a hit, a fight): the door is left as it is, the drone where it is.
        if (step_ >= Step::DroneThrow) droneLooked_ = true;
        else if (door_ < doors_.size()) doors_[door_].done = true;
        if (p->IsDroning) hands.Tap(p->Drone_Key);
        End();
        return w;
    }

    if (step_ == Step::Idle) {
        if (!mayStart || p->IsAction) return w;
        if (p->Breach_Key != KeyCode::None && p->Breach_Amount > 0 && !p->breachplaced)
            if (Door* d = DoorAhead(feet, eye, viewYaw)) {
                door_ = static_cast<size_t>(d - doors_.data());
                stand_ = StandPoint(*d->leaf.get(), feet);
                Begin(Step::ToDoor, now);
            }
        if (step_ == Step::Idle && !droneLooked_ && p->Drone_Key != KeyCode::None && p->DroneAmount > 0.0f &&
            !p->DroneActive && p->grounded()) {
            if (clearingSince_ < 0.0) clearingSince_ = now;
            if (now - clearingSince_ >= kDroneAfter) {
                hands.Tap(p->Drone_Key);
                Begin(Step::DroneThrow, now);
                w.busy = true;
                return w;
            }
        }
        if (step_ == Step::Idle) return w;
    }

    w.busy = true;
    GameObject* leaf = door_ < doors_.size() ? doors_[door_].leaf.get() : nullptr;
    switch (step_) {
    case Step::Idle: break;
    case Step::ToDoor:
        if (!leaf) {
            End();
            w.busy = false;
            break;
        }
        w.walk = FlatDistance(feet, stand_) > 0.25f;
        w.walkTo = stand_;
        if (!w.walk) Begin(Step::FaceDoor, now);
        break;
    case Step::FaceDoor: {
        if (!leaf) {
            End();
            break;
        }
        w.face = true;
        w.faceAt = leaf->transform().position() + Vec3{0, 0.1f, 0};
        const float off = std::fabs(DeltaAngle(viewYaw, YawOf(w.faceAt - eye)));
        if (off < 3.0f && now - stepAt_ > 0.3) {
            hands.Tap(p->Breach_Key);
            Begin(Step::Placing, now);
        }
        break;
    }
    case Step::Placing:
        if (p->breachplaced && !p->IsAction) {
            hands.Tap(p->Breach_Key);
            Begin(Step::Detonating, now);
        } else if (!p->IsAction && now - stepAt_ > 0.5 && !p->breachplaced) {
            // The press did not take (the view slipped off the door): the door is left alone.
            doors_[door_].done = true;
            End();
        }
        break;
    case Step::Detonating:
        if (now - stepAt_ > 1.2) {
            doors_[door_].done = true;
            ++breaches_;
            End();
        }
        break;
    case Step::DroneThrow:
        if (p->DroneActive && !p->IsAction) {
            hands.Tap(p->Drone_Key);
            Begin(Step::DroneOpen, now);
        }
        break;
    case Step::DroneOpen:
        if (p->IsDroning) Begin(Step::DroneDrive, now);
        break;
    case Step::DroneDrive:
        // Straight ahead, with a slow look round on the way.
        hands.Walk(1, 0);
        if (now - stepAt_ > kDriveSeconds || !p->IsDroning) {
            if (p->IsDroning) hands.Tap(p->Drone_Key);
            Begin(Step::DroneClose, now);
        }
        break;
    case Step::DroneClose:
        if (!p->IsDroning && !p->IsAction) {
            droneLooked_ = true;
            ++droneLooks_;
            End();
        }
        break;
    }
    return w;
}

} // namespace kestrel
