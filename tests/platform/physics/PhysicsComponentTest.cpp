// The physics components in a world loaded from scene data.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/SpringJoint.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

/// Writes what physics tells its object, in order.
class ContactLog : public Component {
public:
    // One line for each call, so comparing the whole vector checks kind, partner, order and count
    // together.
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider& o) override { seen.push_back("trigger enter " + o.gameObject().name); }
    void OnTriggerStay(Collider& o) override { seen.push_back("trigger stay " + o.gameObject().name); }
    void OnTriggerExit(Collider& o) override { seen.push_back("trigger exit " + o.gameObject().name); }
    // Normal and speed are kept from the latest enter; an exit leaves them alone, so a test can
    // read them after the contact has ended.
    void OnCollisionEnter(const Collision& c) override {
        seen.push_back("collision enter " + c.gameObject->name);
        lastNormal = c.contact.normal;
        lastSpeed = c.relativeVelocity.Magnitude();
    }
    void OnCollisionExit(const Collision& c) override { seen.push_back("collision exit " + c.gameObject->name); }
    Vec3 lastNormal;
    float lastSpeed = 0;
    static void Reflect(TypeInfo<ContactLog>&) {}
};

// Keys in extra are merged at the object's top level, which is how a test adds a layer or
// children. A key already present would be replaced.
json Obj(const std::string& name, Vec3 at, json components, json extra = json::object()) {
    json o = {{"name", name}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"components", components}};
    o.update(extra);
    return o;
}

// One metre thick and centred at -0.5, so its top is the plane y = 0 that the expected heights are
// measured from.
json Ground() { return Obj("Ground", {0, -0.5f, 0}, {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}); }

struct PhysicsScene {
    TestWorld tw;
    PhysicsService* physics = nullptr;

    explicit PhysicsScene(TestWorld::Options options = {}) : tw(options) {
        // Types go in before the service and before Load, because scene data names its components
        // by type.
        RegisterPhysicsTypes(tw.types());
        tw.Register<ContactLog>();
        physics = &tw->AddService<PhysicsService>(tw.world());
    }
    void Load(json objects) {
        auto r = tw.LoadScene(json{{"objects", std::move(objects)}});
        // A failed assertion here returns from Load alone; the calling test goes on.
        ASSERT_TRUE(r.ok()) << r.FirstError();
    }
    // Dereferences without a check, so the name must be in the loaded scene.
    GameObject& Get(std::string_view name) { return *tw->Find(name); }
    template <class T> T& On(std::string_view name) { return *Get(name).GetComponent<T>(); }
};

} // namespace

TEST(PhysicsComponents, ACrateFallsLandsAndBothSidesHearTheCollision) {
    PhysicsScene s;
    s.Load({Ground(), Obj("Crate", {0, 2, 0},
                          {{{"type", "Rigidbody"}, {"mass", 5}},
                           {{"type", "BoxCollider"}, {"size", {1, 1, 1}}},
                           {{"type", "ContactLog"}}})});
    // Added after loading, on an object with no Rigidbody, to show that the static side is told as
    // well.
    s.Get("Ground").AddComponent<ContactLog>();
    // The crate's underside falls 1.5 m in about 0.55 s, so the remaining time is spent resting;
    // the single log entry below shows that resting adds no further enter.
    s.tw.RunFor(2.0f);
    Transform& crate = s.Get("Crate").transform();
    EXPECT_NEAR(crate.position().y, 0.5f, 0.02f) << "the transform follows the body";
    auto& log = s.On<ContactLog>("Crate");
    ASSERT_EQ(log.seen, std::vector<std::string>{"collision enter Ground"});
    EXPECT_EQ(s.On<ContactLog>("Ground").seen, std::vector<std::string>{"collision enter Crate"});
    EXPECT_GT(log.lastNormal.y, 0.99f) << "points from the ground toward the crate";
    // Free fall over 1.5 m gives about 5.42 m/s; the tolerance covers about two steps of falling,
    // which add 0.196 m/s each.
    EXPECT_NEAR(log.lastSpeed, std::sqrt(2 * 9.81f * 1.5f), 0.4f);
    EXPECT_NEAR(s.On<Rigidbody>("Crate").desc.mass, 5.0f, 0) << "fields come from the scene";

    // Game code moving the transform teleports the body; lifting it ends the contact.
    crate.SetPosition({0, 5, 0});
    s.tw.Step();
    EXPECT_NEAR(crate.position().y, 5.0f, 0.05f);
    EXPECT_EQ(log.seen.back(), "collision exit Ground");
}

TEST(PhysicsComponents, TriggersTellBothSidesAndDeactivationSendsNoExit) {
    PhysicsScene s;
    s.Load({Obj("Zone", {0, 0, 0}, {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}}, {{"type", "ContactLog"}}}),
            Obj("Ball", {5, 0, 0},
                {{{"type", "Rigidbody"}, {"isKinematic", true}},
                 {{"type", "SphereCollider"}, {"radius", 0.25}},
                 {{"type", "ContactLog"}}})});
    auto& zone = s.On<ContactLog>("Zone");
    auto& ball = s.On<ContactLog>("Ball");
    GameObject& b = s.Get("Ball");
    s.tw.Step();
    b.transform().SetPosition({0.5f, 0, 0});
    // Enter comes on the first step inside and stay on the second. The ball spans x = 0.25 to
    // 0.75, within the zone's half width of 1.
    s.tw.Step(2);
    EXPECT_EQ(zone.seen, (std::vector<std::string>{"trigger enter Ball", "trigger stay Ball"}));
    EXPECT_EQ(ball.seen, (std::vector<std::string>{"trigger enter Zone", "trigger stay Zone"}));

    zone.seen.clear();
    b.SetActive(false);
    s.tw.Step(2);
    EXPECT_TRUE(zone.seen.empty()) << "no exit for a deactivated object";
    b.SetActive(true);
    s.tw.Step();
    EXPECT_EQ(zone.seen, std::vector<std::string>{"trigger enter Ball"}) << "back inside: it enters again";
    b.transform().SetPosition({5, 0, 0});
    s.tw.Step();
    EXPECT_EQ(zone.seen.back(), "trigger exit Ball");
}

TEST(PhysicsComponents, QueriesAnswerWithComponentsAndFollowLayerChanges) {
    PhysicsScene s;
    s.Load({Ground(), Obj("Wall", {0, 1, 3}, {{{"type", "BoxCollider"}, {"size", {4, 2, 0.5}}}}, {{"layer", 9}})});
    PhysicsService& p = *s.physics;
    RaycastHit hit;
    ASSERT_TRUE(p.Raycast({0, 1, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &s.Get("Wall"));
    EXPECT_EQ(hit.transform(), &s.Get("Wall").transform());
    EXPECT_NEAR(hit.distance, 2.75f, 1e-3f);
    EXPECT_FALSE(p.Raycast({0, 1, 0}, {0, 0, 1}, 10, LayerMask::Of(0)));
    s.Get("Wall").SetLayer(0);
    EXPECT_TRUE(p.Raycast({0, 1, 0}, {0, 0, 1}, 10, LayerMask::Of(0))) << "a layer change is seen at once";

    // The sphere reaches below the ground's top at y = 0 and past the wall's near face at z =
    // 2.75, so both are found.
    auto found = p.OverlapSphere({0, 0, 2.5f}, 0.8f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(&found[0]->gameObject(), &s.Get("Ground")) << "in creation order";
    ASSERT_TRUE(p.SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, hit));
    // A sphere of radius 0.5 stops with its centre 0.5 above the ground: 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    EXPECT_EQ(p.RaycastAll({0, 5, 3}, {0, -1, 0}, 10).size(), 2u);

    p.IgnoreLayerCollision(0, 9);
    // Set as (0, 9) and asked as (9, 0): the pair has no order.
    EXPECT_TRUE(p.GetIgnoreLayerCollision(9, 0));
}

TEST(PhysicsComponents, ChildCollidersRideTheirBodyAndDisabledBodiesLeaveThemBehind) {
    PhysicsScene s;
    s.Load({Ground(), Obj("Cart", {0, 0.5f, 0},
                          {{{"type", "Rigidbody"}, {"useGravity", false}}, {{"type", "BoxCollider"}}},
                          {{"children", {Obj("Flag", {0, 1, 0}, {{{"type", "SphereCollider"}, {"radius", 0.2}}})}}})});
    auto& cart = s.On<Rigidbody>("Cart");
    // Asking for the base type finds the SphereCollider. The child has no Rigidbody of its own, so
    // it belongs to the cart's.
    Collider& flag = *s.Get("Cart").transform().Find("Flag")->gameObject().GetComponent<Collider>();
    s.tw.Step();
    EXPECT_EQ(flag.attachedRigidbody(), &cart);
    cart.SetVelocity({2, 0, 0});
    s.tw.RunFor(0.5f);
    EXPECT_NEAR(flag.bounds().center.x, 1.0f, 0.05f) << "the child's collider moved with the body";
    EXPECT_NEAR(flag.transform().position().x, 1.0f, 0.05f);

    cart.SetEnabled(false);
    s.tw.Step();
    EXPECT_EQ(flag.attachedRigidbody(), nullptr);
    float x = flag.bounds().center.x;
    // At the old 2 m/s five steps would carry it 0.2 m, far beyond the tolerance.
    s.tw.Step(5);
    EXPECT_NEAR(flag.bounds().center.x, x, 1e-4f) << "without its body the child is scenery";
}

TEST(PhysicsComponents, ATriggerCarriedByAMovingBodyEntersStaysAndLeavesOnce) {
    struct Case {
        const char* name;
        bool kinematic; // moved by its transform each step, else given a velocity once
        bool animated;  // the probe also moves on the cart, as an animated part does
    };
    for (Case c : {Case{"dynamic", false, false}, Case{"kinematic", true, false}, Case{"animated part", true, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        // The cart's only solid part rides high above the post, so it glides through and only its
        // probe notices.
        s.Load({Obj("Cart", {-3, 0.5f, 0}, {{{"type", "Rigidbody"}, {"useGravity", false}, {"isKinematic", c.kinematic}}},
                    {{"children", {Obj("Probe", {0, 0, 0},
                                       {{{"type", "SphereCollider"}, {"radius", 0.3}, {"isTrigger", true}},
                                        {{"type", "ContactLog"}}}),
                                   Obj("Mast", {0, 3, 0}, {{{"type", "BoxCollider"}, {"size", {0.2, 0.2, 0.2}}}})}}}),
                Obj("Post", {0, 0.5f, 0}, {{{"type", "BoxCollider"}, {"size", {0.5, 2, 0.5}}}})});
        auto& cart = s.On<Rigidbody>("Cart");
        Transform& probe = *s.Get("Cart").transform().Find("Probe");
        s.tw.Step();
        if (!c.kinematic) cart.SetVelocity({2, 0, 0});
        for (int i = 1; i <= 150; ++i) { // 3 s at 2 m/s: from x = -3 through the post at 0 to x = 3
            if (c.kinematic) cart.transform().SetPosition({-3 + 0.04f * float(i), 0.5f, 0});
            // Shifts the probe on its body at each step, including those inside the post, which
            // must not restart the pair. With 0.2 m of bobbing the probe stays within the post's
            // height of -0.5 to 1.5.
            if (c.animated) probe.SetLocalPosition({0, 0.2f * std::sin(float(i)), 0});
            s.tw.Step();
            // Step 75 puts the cart at x = 0, in the middle of the overlap. With radius 0.3 and a
            // post half width of 0.25 the probe touches while x is between -0.55 and 0.55, about
            // steps 62 to 88.
            if (i == 75) {
                EXPECT_NEAR(cart.velocity().x, 2.0f, 1e-3f) << "carrying its probe does not stop the cart";
            }
        }
        // Repeated stays collapse into one entry, so the comparison with three phases fails if the
        // probe leaves and enters again part way.
        std::vector<std::string> phases; // runs of the same call, in order
        for (const std::string& e : probe.gameObject().GetComponent<ContactLog>()->seen)
            if (phases.empty() || phases.back() != e) phases.push_back(e);
        EXPECT_EQ(phases, (std::vector<std::string>{"trigger enter Post", "trigger stay Post", "trigger exit Post"}));
    }
}

TEST(PhysicsComponents, SpringJointHoldsAWeightAndGoneBodiesWarn) {
    PhysicsScene s;
    s.Load({Obj("Weight", {0, 5, 0},
                {{{"type", "Rigidbody"}, {"mass", 1}},
                 {{"type", "SpringJoint"}, {"spring", 100}, {"damper", 10}, {"maxDistance", 0.5}}})});
    s.tw.RunFor(4.0f);
    // The weight hangs from its starting point and stretches the spring by m g / k = 0.0981 m past
    // maxDistance.
    EXPECT_NEAR(s.On<SpringJoint>("Weight").currentLength(), 0.5f + 9.81f / 100.0f, 0.01f);
    EXPECT_NEAR(s.Get("Weight").transform().position().y, 5.0f - 0.5f - 0.0981f, 0.01f);

    auto& rb = s.On<Rigidbody>("Weight");
    s.tw->Destroy(&s.Get("Weight"));
    // Capturing begins after Destroy, so the one counted message comes from AddForce on the
    // reference kept from before.
    LogCapture warnings;
    rb.AddForce({1, 0, 0});
    EXPECT_EQ(warnings.Count("'Weight'"), 1) << "a call on a destroyed body names the object";
    s.tw.Step();
}

TEST(PhysicsComponents, ProjectLayerFileDecidesWhatCollides) {
    PhysicsScene s(TestWorld::Options{.seed = 1, .repoData = true});
    const LayerNames& names = s.tw->layers();
    int nodes = names.IndexOf("NodeMovement");
    // A name that is not found would make the index negative, and the lookups after it would mean
    // nothing.
    ASSERT_GE(nodes, 0);
    EXPECT_TRUE(s.physics->GetIgnoreLayerCollision(nodes, 0));
    EXPECT_FALSE(s.physics->GetIgnoreLayerCollision(names.IndexOf("Player"), names.IndexOf("Wall")));
    EXPECT_EQ(s.physics->engine().layers().LayerToName(nodes), "NodeMovement");
}
