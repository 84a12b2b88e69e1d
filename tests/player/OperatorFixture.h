#pragma once
// The operator prefab on a greybox floor, in a headless world with physics, a profile store and the
// mission controller's stand-in; input is injected through the world's InputState.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/GameTypes.h"
#include "common/DetectObstruction.h"
#include "mission/Manager.h"
#include "common/ProfileKeys.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "player/FirstPersonBody.h"
#include "player/PickUpColliders.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "platform/net/RoomService.h"
#include "platform/audio/AudioTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/fx/CameraShake.h"
#include "platform/fx/FxTypes.h"
#include "platform/render/RenderTypes.h"
#include "weapons/GunScript.h"
#include "support/TestWorld.h"

namespace kestrel::test {

using nlohmann::json;

inline json Box(const std::string& name, Vec3 centre, Vec3 size, const std::string& layer = "Wall",
                json extra = json::array()) {
    json comps = {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}};
    for (const json& c : extra) comps.push_back(c);
    return {{"name", name},
            {"layer", layer},
            {"transform", {{"position", {centre.x, centre.y, centre.z}}}},
            {"components", comps}};
}

inline json ManagerObject() {
    return {{"name", "Manager"},
            {"components",
             {{{"type", "Manager"},
               {"KnifeCheckLayerMask", {"Default", "Wall", "Floor", "Door", "Props", "Trap"}},
               {"WallFloorGlassAllSolids", {"Default", "Wall", "Floor", "Glass", "Door", "Props"}},
               {"WallFloorOpaqueOnly", {"Default", "Wall", "Floor", "Door", "Props"}},
               {"PlayerHeadLayer", "PlayerHead"},
               {"GameStarted", true},
               {"Kick", "#kick"}}}},
            {"children", {{{"id", "kick"}, {"name", "KickButton"}}}}};
}

/// A 40 x 40 m floor whose top is at y = 0.
inline json Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, "Floor"); }

/// The operator with its feet at `feet`, facing +z.
inline json OperatorAt(Vec3 feet) {
    return {{"name", "Operator"}, {"prefab", "Players/Operator"},
            {"transform", {{"position", {feet.x, feet.y + 1.0f, feet.z}}}}};
}

/// Every type the operator's prefab and a mission scene use, and the services they need.
inline void AddOperatorTypesAndServices(TestWorld& tw, ProfileStore& store) {
    RegisterGameTypes(tw.types());
    tw->AddService<PhysicsService>(tw.world());
    tw->AddService<AnimationService>();
    tw->AddService<ProfileStoreService>(store);
}

struct OperatorWorld : ::testing::Test {
    /// Declared before the world, whose store service saves into it when the world shuts down.
    std::unique_ptr<ProfileStore> store = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{1, true}};

    OperatorWorld() {
        AddOperatorTypesAndServices(tw, *store);
        store->SetFloat(profile_keys::SensX, 3.0f);
        store->SetFloat(profile_keys::SensY, 3.0f);
    }

    /// Loads the scene and runs one frame so every Start has run.
    void Load(json objects) {
        auto r = tw.LoadScene(json{{"objects", objects}});
        ASSERT_TRUE(r.ok()) << r.FirstError();
        tw.Step();
    }
    /// Loads the operator on the floor plus `extra`, settles it, and starts the mission (clears IsAction).
    void Arena(json extra = json::array(), Vec3 feet = {}) {
        json objects = {ManagerObject(), Floor(), OperatorAt(feet)};
        for (const json& e : extra) objects.push_back(e);
        Load(objects);
        tw.Step(10);
        player().IsAction = false;
    }

    GameObject& op() { return *tw->Find("Operator"); }
    Player& player() { return *op().GetComponent<Player>(); }
    FirstPersonBody& body() { return *op().GetComponent<FirstPersonBody>(); }
    Rigidbody& rb() { return *op().GetComponent<Rigidbody>(); }
    GunScript& gun() { return *DrawnGun(player()); }
    Manager& manager() { return *tw->Find("Manager")->GetComponent<Manager>(); }
    PlayerGFX& avatar() { return *op().GetComponent<PlayerGFX>(); }
    Transform& pivot() { return *op().transform().Find("Controller/LeanRig/CamRotation"); }
    Transform& leanRig() { return *op().transform().Find("Controller/LeanRig"); }

    /// One frame with the key pressed, then released.
    void Tap(KeyCode key) {
        tw.input().SetKey(key, true);
        tw.Step();
        tw.input().SetKey(key, false);
    }
    float HorizontalSpeed() {
        Vec3 v = rb().velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    /// The camera's pitch in degrees, up positive.
    float Pitch() {
        float e = pivot().localEulerAngles().x;
        if (e > 180.0f) e -= 360.0f;
        return -e;
    }
    float Yaw() { return op().transform().eulerAngles().y; }
};

} // namespace kestrel::test
