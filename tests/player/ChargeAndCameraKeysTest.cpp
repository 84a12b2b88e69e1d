// The operator's door and wall charges, drone and wall camera through their keys: placing facing a
// surface, counting a charge only when it goes off, the two kinds of charge kept apart, throwing,
// looking through, driving, recalling and taking back the cameras.
#include <gtest/gtest.h>

#include "OperatorFixture.h"
#include "common/DetectObstruction.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiText.h"
#include "weapons/BreachCharge.h"
#include "weapons/Drone.h"
#include "weapons/MiniCam.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Loads a fresh scene through Range, then works the gadgets by key presses and simulated time.
// Fetch player() after Range, since the reference belongs to the scene just loaded.
struct ChargesAndCameras : OperatorWorld {
    /// The operator at the origin facing +z, with the controller's banner, and `extra`.
    void Range(json extra = json::array()) {
        json hub = ManagerObject();
        // The "#" values refer to the ids of the two children added below, so those ids and these
        // strings must change together.
        hub["components"][0]["Notification"] = "#banner";
        hub["components"][0]["NotificationText"] = "#bannerText";
        hub["children"].push_back({{"id", "banner"}, {"name", "Banner"}, {"active", false}});
        hub["children"].push_back({{"id", "bannerText"}, {"name", "BannerText"}, {"components", {{{"type", "UiText"}}}}});
        json objects = {hub, Floor(), OperatorAt({})};
        for (const json& e : extra) objects.push_back(e);
        Load(objects);
        tw.Step(10);
        // Cleared after the first ten steps, so that a test's first key press finds the operator
        // free to act.
        player().IsAction = false;
    }
    std::string Banner() { return tw->Find("BannerText")->GetComponent<UiText>()->text; }
    /// Holds `key` for `seconds`, then lets go for one frame.
    void Hold(KeyCode key, float seconds) {
        // The key is down for the whole run, and the extra frame after the release lets the game
        // react to letting go, which the drone test relies on.
        tw.input().SetKey(key, true);
        tw.RunFor(seconds);
        tw.input().SetKey(key, false);
        tw.Step();
    }
    /// Lets the gun come back after a gadget's holster.
    void Settle() { tw.RunFor(2.0f); }
    GameObject* Charge(const char* name) { return tw->Find(name); }
};

/// A wall across the view with its near face `face` metres ahead, tagged "Wall".
json WallAhead(float face, const std::string& tag = "Wall") {
    // The box is 0.3 m deep, so its centre sits 0.15 m behind the face: for a face at 1.5 the wall
    // runs from 1.5 to 1.8.
    json w = Box("Wall Ahead", {0, 1.5f, face + 0.15f}, {6, 3, 0.3f});
    w["tag"] = tag;
    return w;
}

TEST_F(ChargesAndCameras, TheBlastNeverThrowsTheOperatorThroughItsUntaggedCheckVolumes) {
    Range({WallAhead(1.2f)});
    player().Breach_Key = KeyCode::Alpha1;
    Tap(KeyCode::Alpha1);
    Settle();
    ASSERT_TRUE(player().breachplaced);
    const Vec3 before = op().transform().position();
    Tap(KeyCode::Alpha1);
    // Running to 1.5 s leaves half a second after the push is due, so a shove would show as
    // distance from `before`.
    tw.RunFor(1.5f); // the blast at 0.8 s, the push 0.2 s later
    EXPECT_LT((op().transform().position() - before).Magnitude(), 0.05f);
}

TEST_F(ChargesAndCameras, EachChargeIsPlacedOffTheSurfaceItFacesAndCountedOnlyWhenItGoesOff) {
    struct Row {
        const char* name;
        KeyCode Player::*key;
        int32_t Player::*amount;
        const char* resource;
        float fuse; // seconds from the detonating press to the blast
    };
    // Pointers to members let both kinds of charge go through the same steps; the row supplies the
    // key, the count, the object's name and the fuse.
    const Row rows[] = {{"door", &Player::Breach_Key, &Player::Breach_Amount, "DoorCharge", 0.8f},
                        {"wall", &Player::WallBreach_Key, &Player::WallBreach_Amount, "WallCharge", 0.9f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Range({WallAhead(1.5f)});
        Player& p = player();
        p.*r.key = KeyCode::Alpha1;
        p.*r.amount = 2;
        Tap(KeyCode::Alpha1);
        tw.RunFor(1.0f);
        EXPECT_EQ(Charge(r.resource), nullptr) << "placing takes 1.16 s";
        tw.RunFor(0.2f);
        GameObject* charge = Charge(r.resource);
        ASSERT_NE(charge, nullptr);
        // The charge stands 2 cm off the near face, at z 1.48, on the operator's side.
        EXPECT_NEAR(charge->transform().position().z, 1.5f - 0.02f, 1e-3f);
        EXPECT_NEAR(Vec3::Dot(charge->transform().forward(), {0, 0, -1}), 1.0f, 1e-4f) << "out of the wall";
        EXPECT_EQ(p.*r.amount, 2);

        // This press comes about 1.2 s after the placing one. Had it worked, the count would have
        // dropped after 0.8 or 0.9 s, before the later check that it is still 2.
        Tap(KeyCode::Alpha1);
        tw.RunFor(1.0f);
        EXPECT_NE(Charge(r.resource), nullptr) << "a press before the gun is back does nothing";
        tw.RunFor(0.5f);
        Tap(KeyCode::Alpha1);
        // The two checks fall 0.1 s before the blast and 0.05 s after it, so the count is pinned
        // to the blast and not to the press.
        tw.RunFor(r.fuse - 0.1f);
        EXPECT_EQ(p.*r.amount, 2);
        tw.RunFor(0.15f);
        EXPECT_EQ(p.*r.amount, 1);
        // The mesh is hidden at the blast while the object lives on for a while; it is gone by
        // 0.65 s after the fuse ends.
        EXPECT_FALSE(charge->GetComponent<BreachCharge>()->meshrend->enabled());
        tw.RunFor(0.6f);
        EXPECT_EQ(Charge(r.resource), nullptr);
    }
}

TEST_F(ChargesAndCameras, FacingOpenSpaceADoorChargeSaysSoAWallChargeSaysNothingAndNeitherIsSpent) {
    Range();
    Player& p = player();
    p.Breach_Key = KeyCode::Alpha1;
    p.WallBreach_Key = KeyCode::Alpha2;
    // The wall key goes first, while the banner is still blank; after the door charge's message an
    // empty text could no longer show that the wall charge kept quiet.
    Tap(KeyCode::Alpha2);
    tw.RunFor(1.5f);
    EXPECT_EQ(Banner(), "");
    Tap(KeyCode::Alpha1);
    EXPECT_EQ(Banner(), "Must face wall to place");
    tw.RunFor(1.5f);
    EXPECT_EQ(Charge("DoorCharge"), nullptr);
    EXPECT_EQ(Charge("WallCharge"), nullptr);
    EXPECT_FALSE(p.IsAction);
    EXPECT_EQ(p.Breach_Amount, 2);
    EXPECT_EQ(p.WallBreach_Amount, 3);

    // With none left, a press facing a wall does nothing at all.
    p.Breach_Amount = 0;
    p.transform().SetPosition({0, 1, 0});
    Range({WallAhead(1.0f)});
    // Range has loaded a new operator, so the key and the empty count are set again on that one.
    player().Breach_Key = KeyCode::Alpha1;
    player().Breach_Amount = 0;
    Tap(KeyCode::Alpha1);
    tw.RunFor(1.5f);
    EXPECT_EQ(Charge("DoorCharge"), nullptr);
    EXPECT_EQ(player().Breach_Amount, 0);
}

TEST_F(ChargesAndCameras, ADoorChargeAndAWallChargeWaitSideBySideAndEachKeySetsOffItsOwn) {
    Range({WallAhead(1.5f)});
    Player& p = player();
    p.Breach_Key = KeyCode::Alpha1;
    p.WallBreach_Key = KeyCode::Alpha2;
    Tap(KeyCode::Alpha1);
    Settle();
    Tap(KeyCode::Alpha2);
    // Two seconds cover the 1.16 s of placing and the gun's return; pressed sooner, the next key
    // would be ignored.
    Settle();
    GameObject* door = Charge("DoorCharge");
    GameObject* wall = Charge("WallCharge");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(wall, nullptr) << "the wall key places a wall charge of its own";
    EXPECT_TRUE(p.breachplaced);
    EXPECT_TRUE(p.wallbreachplaced);
    EXPECT_EQ(p.Breach_Amount, 2);
    EXPECT_EQ(p.WallBreach_Amount, 3);

    Tap(KeyCode::Alpha1);
    Settle();
    EXPECT_EQ(p.Breach_Amount, 1);
    EXPECT_EQ(p.WallBreach_Amount, 3);
    EXPECT_EQ(Charge("DoorCharge"), nullptr);
    // Compared with the saved pointer, so a wall charge removed and replaced by another would not
    // pass.
    EXPECT_EQ(Charge("WallCharge"), wall) << "the wall charge still waits";
    Tap(KeyCode::Alpha2);
    Settle();
    EXPECT_EQ(p.WallBreach_Amount, 2);
    EXPECT_EQ(Charge("WallCharge"), nullptr);
}

TEST_F(ChargesAndCameras, TheDroneIsThrownLookedThroughDrivenLeftAndDestroyedByAHoldThatThrowsNoOther) {
    Range();
    Player& p = player();
    p.Drone_Key = KeyCode::Alpha3;
    p.DroneAmount = 2;
    Tap(KeyCode::Alpha3);
    tw.RunFor(1.0f);
    Drone* drone = tw->FindObjectOfType<Drone>();
    ASSERT_NE(drone, nullptr);
    EXPECT_TRUE(p.DroneActive);
    // A drone is counted when it is thrown, unlike a charge, which is counted when it goes off.
    EXPECT_EQ(p.DroneAmount, 1.0f);
    Settle();
    EXPECT_FALSE(drone->isactive);
    EXPECT_FALSE(drone->dronecam->gameObject().activeSelf());

    // With a drone already out, the same key opens its view instead of throwing the second one.
    Tap(KeyCode::Alpha3);
    tw.RunFor(1.1f);
    EXPECT_TRUE(p.IsDroning);
    EXPECT_TRUE(drone->isactive);
    EXPECT_EQ(Banner(), "Hold drone button to disable drone");
    EXPECT_TRUE(drone->dronecam->gameObject().activeSelf());
    EXPECT_EQ(drone->dronecam->depth, 2.0f) << "drawn over the operator's own view";
    EXPECT_EQ(p.DroneAmount, 1.0f) << "opening the view throws nothing";

    // Starting values are taken once the view is open, so the differences come from the driving
    // input alone.
    const float yaw = drone->transform().eulerAngles().y;
    const Vec3 from = drone->transform().position();
    const float operatorYaw = Yaw();
    tw.input().SetAxis("Mouse X", 5.0f);
    tw.input().SetAxis("Vertical", 1.0f);
    tw.RunFor(1.0f);
    // Both axes go back to zero, or the input would keep acting through the steps that follow.
    tw.input().SetAxis("Mouse X", 0.0f);
    tw.input().SetAxis("Vertical", 0.0f);
    EXPECT_GT(std::fabs(drone->transform().eulerAngles().y - yaw), 10.0f);
    EXPECT_GT((drone->transform().position() - from).Magnitude(), 0.5f);
    EXPECT_NEAR(Yaw(), operatorYaw, 1e-3f) << "the look input turns the drone, not the operator";
    EXPECT_NEAR(op().transform().position().z, 0.0f, 0.05f) << "nor walks the operator";

    Tap(KeyCode::Alpha3);
    tw.Step();
    EXPECT_FALSE(p.IsDroning);
    EXPECT_FALSE(drone->isactive);
    Settle();

    // Held just over a second, which destroys the drone; a short tap would open its view.
    Hold(KeyCode::Alpha3, 1.05f);
    EXPECT_EQ(Banner(), "Drone Destroyed");
    EXPECT_FALSE(p.DroneActive);
    // Longer than the second in which the first throw produced its drone, so a throw started by
    // the release would be seen.
    tw.RunFor(1.5f);
    EXPECT_EQ(tw->FindObjectOfType<Drone>(), nullptr) << "nothing thrown on the release";
    EXPECT_EQ(p.DroneAmount, 1.0f) << "the drone destroyed is lost";
}

TEST_F(ChargesAndCameras, AWallCameraSticksOnlyToAWallAndWalkingUpToItTakesItBack) {
    // The wall is the same in both rounds and only its tag differs, so the tag alone decides
    // whether the camera sticks.
    for (const char* tag : {"Wall", "Untagged"}) {
        SCOPED_TRACE(tag);
        Range({WallAhead(4.0f, tag)});
        Player& p = player();
        p.MiniCam_Key = KeyCode::Alpha4;
        p.MinicamAmount = 1;
        Tap(KeyCode::Alpha4);
        tw.RunFor(1.5f);
        MiniCam* camera = tw->FindObjectOfType<MiniCam>();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(p.MinicamAmount, 0.0f);
        if (std::string(tag) != "Wall") {
            EXPECT_FALSE(camera->hitSurface);
            EXPECT_FALSE(camera->rb->desc.isKinematic) << "a loose body that bounced off";
            continue;
        }
        ASSERT_TRUE(camera->hitSurface);
        EXPECT_TRUE(camera->rb->desc.isKinematic);
        // The camera rests 0.1 m in front of the face, at z 3.9.
        EXPECT_NEAR(camera->transform().position().z, 4.0f - 0.1f, 0.02f);
        EXPECT_NEAR(Vec3::Dot(camera->transform().forward(), {0, 0, -1}), 1.0f, 1e-3f) << "looks out of the wall";

        Settle();
        // Puts the operator 0.4 m short of the camera and in line with it, once the throw is over;
        // being that close is enough, with no key pressed.
        op().transform().SetPosition({camera->transform().position().x, 1.0f, 3.5f});
        tw.RunFor(0.3f);
        EXPECT_EQ(tw->FindObjectOfType<MiniCam>(), nullptr);
        EXPECT_EQ(p.MinicamAmount, 1.0f);
        EXPECT_FALSE(p.MinicamActive);
    }
}

} // namespace
