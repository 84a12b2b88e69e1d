#pragma once
// A gun held by a bare camera rig (no operator) in front of whatever a test puts down range, with the
// scene's effect pool and a mission controller that carries the notification banner.
#include "PoolFixture.h"
#include "ai/EnemyHealth.h"
#include "mission/Manager.h"
#include "platform/ui/UiText.h"
#include "weapons/GunScript.h"

namespace kestrel::test {

/// The camera sits at (0, 1, 0) looking along +z; the gun's muzzle is a little right of and below it.
inline json GunRig(json gunFields) {
    json gun = {{"type", "GunScript"}, {"cam", "#cam"}, {"muzzlePos", "#muzzle"}, {"hipfire_error", 0.0},
                {"move_error", 0.0}};
    for (auto& [k, v] : gunFields.items())
        gun[k] = v;
    return {{"id", "cam"},
            {"name", "Shooter"},
            {"transform", At({0, 1, 0})},
            {"components", {{{"type", "Camera"}}}},
            {"children",
             {{{"name", "Gun"},
               {"components", {gun}},
               {"children", {{{"id", "muzzle"}, {"name", "Muzzle"}, {"transform", At({0.2f, -0.2f, 0.5f})}}}}}}}};
}

inline json HubWithBanner() {
    return {{"name", "Manager"},
            {"components", {{{"type", "Manager"}, {"Notification", "#banner"}, {"NotificationText", "#bannerText"}}}},
            {"children",
             {{{"id", "banner"}, {"name", "Banner"}, {"active", false}},
              {{"id", "bannerText"}, {"name", "BannerText"}, {"components", {{{"type", "UiText"}}}}}}}};
}

/// A hostile whose body (a box tagged "EnemyCollider") stands `z` metres down range, its head above.
inline json HostileAt(float z) {
    return {{"name", "Hostile"},
            {"components", {{{"type", "EnemyHealth"}, {"Health", 100000.0}}}},
            {"children",
             {Box("Body", "EnemyCollider", {0, 1, z}, json::array(), {0.6f, 0.8f, 0.3f}),
              Box("Head", "EnemyHeadCollider", {0, 1.8f, z}, json::array(), {0.3f, 0.3f, 0.3f})}}};
}

struct GunWorld : WeaponsWorld {
    /// The rig, the pool and `extra`; the gun is drawn and brought out as the mission start does.
    void Range(json gunFields, json extra = json::array(), int poolCopies = 40) {
        json objects = PoolScene(poolCopies, false, extra);
        objects.push_back(GunRig(std::move(gunFields)));
        objects.push_back(HubWithBanner());
        Load(objects);
        gun().DrawGun();
        gun().GameStart();
        tw.Step();
    }
    GunScript& gun() { return Comp<GunScript>("Shooter/Gun"); }
    EnemyHealth& hostile() { return Comp<EnemyHealth>("Hostile"); }
    float DamageTaken() { return 100000.0f - hostile().Health; }
    int ActiveInSlot(int slot) {
        int n = 0;
        for (const Ref<GameObject>& c : SimplePool::Of(tw.world())->stObjects[static_cast<size_t>(slot)])
            if (c.get() && c.get()->activeSelf()) ++n;
        return n;
    }
    void Hold(std::string_view button, float seconds) {
        tw.input().SetButton(button, true);
        tw.RunFor(seconds);
        tw.input().SetButton(button, false);
        tw.Step();
    }
    void HoldKey(KeyCode key, float seconds) {
        tw.input().SetKey(key, true);
        tw.RunFor(seconds);
        tw.input().SetKey(key, false);
        tw.Step();
    }
};

} // namespace kestrel::test
