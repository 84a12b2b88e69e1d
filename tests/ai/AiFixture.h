#pragma once
// A headless world with physics and the ai types, and JSON builders for the small scenes of the tests.
#include <gtest/gtest.h>

#include <string>

#include "game/GameTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/nav/Navigation.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/fx/FxTypes.h"
#include "support/TestWorld.h"

namespace kestrel::test {

using nlohmann::json;

inline json At(Vec3 p) { return {{"position", {p.x, p.y, p.z}}}; }

/// A kinematic box that tests move around by its transform.
inline json Mover(const std::string& name, const std::string& tag, Vec3 at, json extra = json::array()) {
    // Kinematic and without gravity, so it stays where a test puts it. The box is component 1, an
    // index that tests use to edit it; extras follow from index 2.
    json comps = {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                  {{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}};
    for (const json& c : extra) comps.push_back(c);
    return {{"name", name}, {"tag", tag}, {"transform", At(at)}, {"components", comps}};
}

/// A 2 m trigger cube at `at` carrying a detector with the given fields.
inline json Zone(const std::string& name, json detector, Vec3 at = {}) {
    // `detector` is a by-value copy, so stamping the type leaves the caller's JSON alone. The cube
    // reaches 1 m from its centre and a mover's box 0.25 m, so on one axis they overlap while
    // their centres are less than 1.25 m apart.
    detector["type"] = "DetectObstruction";
    return {{"name", name},
            {"layer", "Detector"},
            {"transform", At(at)},
            {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}}, detector}}};
}

struct AiWorld : ::testing::Test {
    TestWorld tw{TestWorld::Options{1, true}};
    AiWorld() {
        RegisterGameTypes(tw.types());
        tw->AddService<PhysicsService>(tw.world());
    }
    void Load(json objects) {
        auto r = tw.LoadScene(json{{"objects", objects}});
        ASSERT_TRUE(r.ok()) << r.FirstError();
    }
    GameObject& Get(const std::string& name) {
        GameObject* go = tw->Find(name);
        EXPECT_NE(go, nullptr) << name;
        return *go;
    }
    template <class T> T& Comp(const std::string& name) { return *Get(name).GetComponent<T>(); }
    void Move(const std::string& name, Vec3 p) { Get(name).transform().SetPosition(p); }
};

} // namespace kestrel::test
