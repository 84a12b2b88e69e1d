#pragma once
// A headless world with physics, audio components and the weapons types, and JSON builders for the
// small scenes of the weapons tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "game/GameTypes.h"
#include "platform/audio/AudioSource.h"
#include "platform/fx/FxTypes.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "support/TestWorld.h"
#include "platform/ui/UiTypes.h"

namespace kestrel::test {

using nlohmann::json;

inline json At(Vec3 p) {
    return {{"position", {p.x, p.y, p.z}}};
}

/// A static box (a wall, a pane, a prop) at `at`; `extra` components are added after the collider.
inline json Box(const std::string& name, const std::string& tag, Vec3 at, json extra = json::array(),
                Vec3 size = {1, 1, 1}) {
    json comps = {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}};
    for (const json& c : extra)
        comps.push_back(c);
    return {{"name", name}, {"tag", tag}, {"transform", At(at)}, {"components", comps}};
}

/// A gravity-free dynamic body, so pushes show in its velocity alone.
inline json LooseBody(const std::string& name, Vec3 at, int layer, json extra = json::array()) {
    json comps = {{{"type", "Rigidbody"}, {"useGravity", false}},
                  {{"type", "BoxCollider"}, {"size", {1, 1, 1}}}};
    for (const json& c : extra)
        comps.push_back(c);
    return {{"name", name}, {"layer", layer}, {"transform", At(at)}, {"components", comps}};
}

struct WeaponsWorld : ::testing::Test {
    /// Declared before the world, which saves to it when it shuts down.
    std::unique_ptr<ProfileStore> store_;
    TestWorld tw{TestWorld::Options{1, true}};
    /// An in-memory profile the world reads its settings from.
    ProfileStore& UseProfile() {
        if (!store_) store_ = ProfileStore::CreateInMemory();
        tw->AddService<ProfileStoreService>(*store_);
        return *store_;
    }
    WeaponsWorld() { Build(); }
    /// Starts over in a new world: each case of a table gets a scene of its own.
    void Fresh() {
        TestWorld fresh{TestWorld::Options{1, true}};
        std::swap(tw, fresh);
        Build();
    }
    /// Types a test adds of its own (test stand-ins), registered again by Fresh.
    virtual void RegisterExtra() {}
    void Build() {
        RegisterGameTypes(tw.types());
        tw.Register<AudioSource>();
        tw.Register<net::NetworkView>();
        RegisterExtra();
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
};

} // namespace kestrel::test
