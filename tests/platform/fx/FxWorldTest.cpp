// The effect components inside a world, drawn by the null renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/fx/CameraShake.h"
#include "platform/fx/FractureMarker.h"
#include "platform/fx/FxTypes.h"
#include "platform/fx/MeshCombiner.h"
#include "platform/fx/MeshDestroy.h"
#include "platform/fx/ShatterPieces.h"
#include "platform/fx/Tweens.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using kestrel::test::TestWorld;

namespace {

// Members are destroyed in reverse order, so the world and its RenderService go before the
// renderer and display that the service was given. Moving tw above them would turn that round.
struct FxWorld {
    NullRenderer renderer;
    Display display;
    TestWorld tw;
    RenderService* render = nullptr;
    FxWorld() {
        RegisterRenderTypes(tw.types());
        RegisterFxTypes(tw.types());
        render = &tw->AddService<RenderService>(renderer, display);
    }
    size_t Draws() { return render->BuildFrame(tw.world()).draws.size(); }
};

} // namespace

TEST(FxWorld, CameraShakeMovesItsObjectAndGivesThePoseBack) {
    FxWorld w;
    GameObject* cam = w.tw->CreateGameObject("Camera");
    cam->transform().SetLocalPosition({0, 1.7f, 0});
    auto* shake = cam->AddComponent<CameraShake>();
    shake->ShakeOnce(5, 10, 0.1f, 0.5f);
    float moved = 0;
    for (int i = 0; i < 10; ++i) {
        w.tw.Step();
        moved = std::max(moved, (cam->transform().localPosition() - Vec3{0, 1.7f, 0}).Magnitude());
        // Something else moves the object at the same time (a lean): the shake does not fight it.
        cam->transform().SetLocalPosition(cam->transform().localPosition() + Vec3{0.01f, 0, 0});
    }
    EXPECT_GT(moved, 0.05f);
    w.tw.Step(40);
    EXPECT_FALSE(shake->shaker().IsShaking());
    // The loop added 0.01 to x ten times, so 0.1 has to remain, while y is back at 1.7. Just the
    // shake's own offset is taken out again, not everything that happened while it ran.
    EXPECT_NEAR(cam->transform().localPosition().x, 0.1f, 1e-4f);
    EXPECT_NEAR(cam->transform().localPosition().y, 1.7f, 1e-4f);
    EXPECT_LT(Quat::Angle(cam->transform().localRotation(), Quat::Identity()), 1e-3f);
}

TEST(FxWorld, MeshDestroyBreaksAtZeroIntoPiecesThatClearThemselves) {
    FxWorld w;
    GameObject* wall = w.tw->CreateGameObject("Wall");
    wall->AddComponent<MeshRenderer>()->size = {3, 2, 0.2f};
    auto* destroy = wall->AddComponent<MeshDestroy>();
    destroy->shatter.lifetime = 0.5f;
    w.tw.Step();
    EXPECT_EQ(w.Draws(), 1u);
    // Three hits of 30 leave 10 of the 100 points, so the mesh still stands; the fourth takes it
    // below zero.
    destroy->Damage(30);
    destroy->Damage(30);
    destroy->Damage(30);
    EXPECT_FALSE(destroy->broken()); // 100 hit points by default
    // The wall is gone after the next step, so a raw pointer would dangle; a Ref tests false once
    // its object is gone.
    Ref<GameObject> wallRef(wall);
    destroy->DamageAt(30, {0, 1, -1});
    w.tw.Step();
    EXPECT_FALSE(wallRef);
    GameObject* fragments = w.tw->FindWithTag("Fragments");
    ASSERT_NE(fragments, nullptr);
    EXPECT_GT(w.Draws(), 3u); // the pieces instead of the wall
    Ref<GameObject> fragRef(fragments);
    w.tw.Step(30);
    EXPECT_FALSE(fragRef);
    EXPECT_EQ(w.Draws(), 0u);
}

TEST(FxWorld, ABreakableMeshIsCutWhenItWakesAndBreakingThrowsThosePiecesFromWhereTheMeshIsNow) {
    FxWorld w;
    GameObject* door = w.tw->CreateGameObject("Door");
    // The renderer gets its size before MeshDestroy is added, because the cut is made as that
    // component wakes and pieces() is read straight afterwards, without a step.
    door->AddComponent<MeshRenderer>()->size = {1.4f, 2.2f, 0.06f};
    auto* destroy = door->AddComponent<MeshDestroy>();
    ShatterPieces* held = destroy->pieces();
    ASSERT_NE(held, nullptr) << "cut on waking";
    EXPECT_FALSE(held->gameObject().activeSelf()) << "the pieces wait hidden";
    EXPECT_GE(held->simulation.pieces.size(), 3u);
    w.tw.Step();
    EXPECT_EQ(w.Draws(), 1u);

    // The door swings and moves after the cut; its pieces must fly from where it is at the blast.
    door->transform().SetPosition({10, 0, 5});
    door->transform().SetRotation(Quat::Euler({0, 90, 0}));
    size_t before = 0;
    w.tw->VisitObjects([&](GameObject&) { ++before; });
    // The door stands at x = 10 and the blast at x = 9, so outward is +x for the velocities
    // checked below.
    destroy->BreakFrom({9, 0, 5});
    size_t after = 0;
    w.tw->VisitObjects([&](GameObject&) { ++after; });
    EXPECT_EQ(after, before) << "breaking builds nothing";
    EXPECT_EQ(destroy->pieces(), held);
    EXPECT_TRUE(held->gameObject().activeSelf());
    // Piece positions are in world space: their mean must lie near the door's new place, not near
    // the origin where it was cut.
    Vec3 centre;
    for (const ShatterPiece& p : held->simulation.pieces) {
        centre += p.position;
        EXPECT_GT(p.velocity.x, 0.0f) << "away from the blast on the door's -x side";
        EXPECT_LT(Quat::Angle(p.rotation, Quat::Euler({0, 90, 0})), 0.1f) << "turned with the door";
    }
    centre /= float(held->simulation.pieces.size());
    EXPECT_NEAR((centre - Vec3{10, 0, 5}).Magnitude(), 0.0f, 0.3f);
    // Turned 90 degrees, the door's 1.4 m width runs along z now.
    float spreadZ = 0.0f;
    for (const ShatterPiece& p : held->simulation.pieces) spreadZ = std::max(spreadZ, std::abs(p.position.z - 5.0f));
    // Half the width is 0.7 m and half the thickness 0.03 m. Pieces left unturned would reach
    // barely 0.03 along z, so 0.3 tells the two apart.
    EXPECT_GT(spreadZ, 0.3f);
    w.tw.Step();
    EXPECT_GT(w.Draws(), 3u);
}

TEST(FxWorld, BrokenPiecesLandOnTheFloorTheyStoodOnAndFallOnWithNoneNear) {
    FxWorld w;
    RegisterPhysicsTypes(w.tw.types());
    w.tw->AddService<PhysicsService>(w.tw.world());
    GameObject* floor = w.tw->CreateGameObject("Floor");
    // A box 1 m high centred at -0.5 has its top at y = 0, the height that the checks below
    // compare with.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
    auto breakable = [&](const char* name, Vec3 at) {
        GameObject* go = w.tw->CreateGameObject(name);
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider>()->size = {1.4f, 2.2f, 0.06f};
        go->AddComponent<MeshRenderer>()->size = {1.4f, 2.2f, 0.06f};
        return go->AddComponent<MeshDestroy>();
    };
    // Half of 2.2 is 1.1, so the door's lower edge is at 0.01, just clear of the floor; the pane's
    // is at 4.9.
    MeshDestroy* door = breakable("Door", {0, 1.11f, 0});
    MeshDestroy* pane = breakable("Pane", {5, 6.0f, 0}); // high in a wall, nothing under it
    w.tw.Step();
    ShatterPieces* doorPieces = door->pieces();
    ShatterPieces* panePieces = pane->pieces();
    door->BreakFrom({0, 1.8f, -0.5f});
    pane->BreakFrom({5, 6.0f, -0.5f});
    w.tw.RunFor(1.2f);
    float lowest = 1e9f;
    for (const ShatterPiece& p : doorPieces->simulation.pieces) {
        // Each piece is treated as a ball here: its centre minus its radius is its lowest point,
        // with 1 cm allowed for sinking in.
        EXPECT_GE(p.position.y - p.radius, -0.01f) << "through the floor";
        lowest = std::min(lowest, p.position.y - p.radius);
    }
    EXPECT_LT(lowest, 0.05f) << "some piece came down onto it";
    float paneLowest = 1e9f;
    for (const ShatterPiece& p : panePieces->simulation.pieces) paneLowest = std::min(paneLowest, p.position.y);
    // The pane's lower edge was at 4.9, so a centre below 3 has fallen at least 1.9 m.
    EXPECT_LT(paneLowest, 3.0f) << "with no ground just below, the pieces fall on";
}

TEST(FxWorld, AnUnbrokenMeshTakesItsHiddenPiecesWithItWhenRemoved) {
    FxWorld w;
    GameObject* panel = w.tw->CreateGameObject("Panel");
    panel->AddComponent<MeshRenderer>();
    // The hidden pieces are reached through the panel's MeshDestroy, so the Ref to them is taken
    // while the panel still exists.
    Ref<GameObject> pieces(&panel->AddComponent<MeshDestroy>()->pieces()->gameObject());
    w.tw.Step();
    w.tw->Destroy(panel);
    w.tw.Step();
    EXPECT_FALSE(pieces);
}

TEST(FxWorld, TweensFollowTheirOwnerAndMarkersAreFound) {
    FxWorld w;
    GameObject* gun = w.tw->CreateGameObject("Gun");
    auto* owner = gun->AddComponent<FractureMarker>();
    float speed = 1;
    // The marker serves here only as the tween's owner, whose removal ends the tween. The callback
    // writes to speed by reference, so speed must outlive the tween.
    Tweens::Of(w.tw.world()).Value(*owner, 1, 0, 0.5f, [&](float v) { speed = v; });
    w.tw.Step(10);
    const float halfway = speed;
    EXPECT_GT(halfway, 0.4f);
    EXPECT_LT(halfway, 0.7f);
    w.tw->Destroy(gun);
    // A tween still alive would carry speed on towards 0 during these steps.
    w.tw.Step(20);
    EXPECT_EQ(speed, halfway); // the owner went: the tween stopped with it
    EXPECT_EQ(Tweens::Of(w.tw.world()).tweener.Count(), 0u);

    // A blast finds the marker from any child collider's object and removes the marked object.
    GameObject* prop = w.tw->CreateGameObject("Prop");
    prop->AddComponent<FractureMarker>();
    GameObject* part = w.tw->CreateGameObject("Part");
    part->transform().SetParent(&prop->transform());
    // The search starts at Part, which has no marker, and climbs to the one on Prop.
    FractureMarker* m = FractureMarker::InParents(*part);
    ASSERT_NE(m, nullptr);
    Ref<GameObject> propRef(prop);
    m->Fracture();
    w.tw.Step();
    EXPECT_FALSE(propRef);
}

TEST(FxWorld, MeshCombinerMergesChildWallsIntoOneRenderer) {
    FxWorld w;
    GameObject* root = w.tw->CreateGameObject("Walls");
    // Off the origin, so that local and world bounds differ: the panels span x from -1 to 5 in the
    // root's space, 9 to 15 in the world's.
    root->transform().SetPosition({10, 0, 0});
    auto* combiner = root->AddComponent<MeshCombiner>();
    for (int i = 0; i < 3; ++i) {
        GameObject* c = w.tw->CreateGameObject("Panel");
        c->transform().SetParent(&root->transform());
        c->transform().SetLocalPosition({float(i) * 2, 1, 0});
        c->AddComponent<MeshRenderer>()->size = {2, 2, 0.2f};
    }
    EXPECT_EQ(w.Draws(), 3u);
    std::shared_ptr<const MeshData> merged = combiner->CombinedMesh();
    ASSERT_TRUE(merged);
    // Three boxes of 12 triangles each.
    EXPECT_EQ(merged->TriangleCount(), 36u);
    EXPECT_NEAR(merged->ComputeBounds().min().x, -1.0f, 1e-4f); // in the combiner's own space
    EXPECT_EQ(w.Draws(), 3u); // asking for the mesh changes nothing
    combiner->Combine();
    EXPECT_TRUE(combiner->combined());
    // Combine, unlike CombinedMesh, changes what is drawn: one merged mesh in place of three
    // panels.
    EXPECT_EQ(w.Draws(), 1u);
}
