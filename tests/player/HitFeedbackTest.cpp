// What a hit shows and sounds like to the operator taking it, and the lean on the HUD, on the
// operator prefab.
#include <gtest/gtest.h>

#include <cmath>

#include "OperatorFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiText.h"
#include "player/DamageFeedback.h"
#include "player/LeanIndicator.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

TEST(HitBearing, IsTheHeadingOfTheSourceClockwiseFromTheView) {
    struct Row {
        Vec3 forward, from;
        float degrees;
    };
    const Row rows[] = {
        {{0, 0, 1}, {0, 0, 10}, 0},      // ahead
        {{0, 0, 1}, {10, 0, 0}, 90},     // right (+x is right of +z)
        {{0, 0, 1}, {-10, 0, 0}, -90},   // left
        {{0, 0, 1}, {10, 0, 10}, 45},
        {{0, 0, 1}, {10, 6, 10}, 45},    // height does not count
        {{1, 0, 0}, {0, 0, 10}, -90},    // facing +x, +z is on the left
        {{0, -0.6f, 0.8f}, {5, 0, 0}, 90}, // looking down still has a heading
        {{0, 0, 1}, {0, 3, 0}, 0},       // straight above: no side to show
        {{0, -1, 0}, {5, 0, 0}, 0},      // looking straight down: no heading
    };
    for (const Row& r : rows)
        EXPECT_NEAR(HitBearing({0, 0, 0}, r.forward, r.from), r.degrees, 0.01f)
            << "forward " << r.forward.x << "," << r.forward.y << "," << r.forward.z << " from " << r.from.x << ","
            << r.from.y << "," << r.from.z;
    // Behind is either end of the range.
    EXPECT_NEAR(std::abs(HitBearing({0, 0, 0}, {0, 0, 1}, {0, 0, -10})), 180.0f, 0.01f);
}

TEST(HitEdge, GrowsWithTheDamageUpToACapAndStaysWhileHealthIsLow) {
    EXPECT_EQ(HitEdgeStrength(0), 0.0f);
    EXPECT_EQ(HitEdgeStrength(-20), 0.0f);
    EXPECT_GT(HitEdgeStrength(5), 0.2f) << "a graze must still show";
    EXPECT_LT(HitEdgeStrength(5), HitEdgeStrength(12));
    EXPECT_LT(HitEdgeStrength(12), HitEdgeStrength(25));
    EXPECT_EQ(HitEdgeStrength(25), HitEdgeStrength(500)) << "capped: the centre of the view stays clear";
    EXPECT_LE(HitEdgeStrength(500), 0.9f);

    EXPECT_EQ(LowHealthEdge(100, 35), 0.0f);
    EXPECT_EQ(LowHealthEdge(35, 35), 0.0f);
    EXPECT_GT(LowHealthEdge(34, 35), 0.0f);
    EXPECT_LT(LowHealthEdge(30, 35), LowHealthEdge(5, 35));
    EXPECT_EQ(LowHealthEdge(0, 35), 0.0f) << "down has a look of its own";
}

struct HitFeedback : OperatorWorld {
    DamageFeedback& feedback() { return *op().GetComponentInChildren<DamageFeedback>(true); }
    PostProfile& post() { return player().cam->gameObject().GetComponent<PostEffects>()->profile; }
    Vec3 eye() { return player().cam->transform().position(); }
    /// The middle piece of the marker's arc, in canvas units from the screen centre.
    Vec2 markerMiddle() {
        const auto& pieces = feedback().markerPieces;
        return pieces[pieces.size() / 2]->anchoredPosition;
    }
    bool markerShown() { return feedback().markerPieces.front()->gameObject().activeSelf(); }
};

TEST_F(HitFeedback, AShotMarksItsSideReddensTheEdgeByItsDamageAndAllClearsAfterwards) {
    Arena();
    ASSERT_FALSE(markerShown());
    ASSERT_FALSE(post().vignette.enabled);

    player().TakeDamageFrom(12, eye() + Vec3{8, 0, 0});
    tw.Step();
    EXPECT_EQ(player().health, 88);
    ASSERT_TRUE(markerShown());
    EXPECT_NEAR(feedback().markerBearing(), 90.0f, 1.0f);
    EXPECT_GT(markerMiddle().x, 150.0f) << "on the right of the centre";
    EXPECT_NEAR(markerMiddle().y, 0.0f, 5.0f);
    ASSERT_TRUE(post().vignette.enabled);
    EXPECT_GT(post().vignette.color.r, 0.5f);
    EXPECT_EQ(post().vignette.color.g, 0.0f);
    const float light = post().vignette.intensity;
    EXPECT_GT(light, 0.3f);

    // Turning to face the shooter brings the marker to the top.
    player().PlaceAt(op().transform().position() - Vec3{0, 1, 0}, Quat::Euler(0, 90, 0));
    tw.Step();
    // Within a few degrees: the hit's shake still moves the eye about.
    EXPECT_NEAR(feedback().markerBearing(), 0.0f, 5.0f);
    EXPECT_GT(markerMiddle().y, 150.0f);

    tw.Step(150); // 3 s
    EXPECT_FALSE(markerShown());
    EXPECT_FALSE(post().vignette.enabled) << "the camera's own effects are given back";

    // A heavier hit paints a stronger edge; a hit with no known origin shows no marker.
    player().TakeDamage(30);
    tw.Step();
    EXPECT_GT(post().vignette.intensity, light);
    EXPECT_FALSE(markerShown());
}

TEST_F(HitFeedback, LowHealthKeepsTheEdgeAndGoingDownDrainsThePictureUntilTheRevive) {
    Arena();
    player().TakeDamage(80);
    tw.Step(150);
    EXPECT_TRUE(post().vignette.enabled) << "20 health left: the edge stays";

    player().TakeDamage(20);
    tw.Step(2);
    ASSERT_TRUE(player().Downed);
    EXPECT_TRUE(post().colorGrading.enabled);
    EXPECT_LT(post().colorGrading.saturation, -50.0f);

    player().Revive();
    tw.Step(150);
    EXPECT_EQ(player().health, 30);
    EXPECT_FALSE(post().colorGrading.enabled);
    EXPECT_TRUE(post().vignette.enabled) << "30 is still low";
}

TEST_F(HitFeedback, AProfileSwappedInDuringAHitIsWhatTheCameraKeepsAfterIt) {
    Arena();
    player().TakeDamage(20);
    tw.Step();
    PostProfile goggles;
    goggles.name = "Goggles";
    goggles.colorGrading.enabled = true;
    goggles.colorGrading.saturation = -100.0f;
    post() = goggles;
    tw.Step(150);
    EXPECT_EQ(post().name, "Goggles");
    EXPECT_TRUE(post().colorGrading.enabled);
    EXPECT_EQ(post().colorGrading.saturation, -100.0f);
    EXPECT_FALSE(post().vignette.enabled);
}

TEST_F(HitFeedback, TheHudShowsTheLeanUntilTheSameKeyStandsTheOperatorUp) {
    Arena();
    auto& lean = *op().GetComponentInChildren<LeanIndicator>(true);
    UiText& label = *lean.label;
    EXPECT_FALSE(label.gameObject().activeSelf());
    Tap(KeyCode::Q);
    tw.Step();
    ASSERT_TRUE(label.gameObject().activeSelf());
    EXPECT_EQ(label.text, lean.leftText);
    EXPECT_LT(label.gameObject().GetComponent<RectTransform>()->anchoredPosition.x, 0.0f);
    Tap(KeyCode::E);
    tw.Step();
    EXPECT_EQ(label.text, lean.rightText);
    EXPECT_GT(label.gameObject().GetComponent<RectTransform>()->anchoredPosition.x, 0.0f);
    Tap(KeyCode::E);
    tw.Step();
    EXPECT_FALSE(label.gameObject().activeSelf());
}

} // namespace
