/*
 * Exercises the life of objects and components: when callbacks run, when destruction takes effect,
 * how handles behave afterwards, and how hierarchy, transforms and copies work. The tests share a
 * fixture that registers the test components and empties the journal, into which Recorder writes
 * its callbacks. Creating and adding act at once, while Start, the updates and destruction come
 * with Step or RunFor, so the tests are built around what is true before and after a step.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {
/// Fills the world with counters from its first update: more than one pool slab's worth, so the
/// per-frame lists take more room while the update phase walks them.
class Crowder : public Component {
public:
    // Plain pointers, valid only because the test that uses them destroys none of the counters.
    std::vector<Counter*> made;
    void Update() override {
        // Adds the crowd only once; without this each frame would bring 600 more and the counts in
        // the test would not hold.
        if (!made.empty()) return;
        for (int i = 0; i < 600; ++i) made.push_back(world().CreateGameObject("C")->AddComponent<Counter>());
    }
};

// Gives each test a new world with the test types registered. The journal lives outside the world,
// so it is cleared here, or lines from an earlier test would spoil the comparisons.
struct ObjectModel : ::testing::Test {
    TestWorld tw;
    ObjectModel() {
        RegisterTestTypes(tw.types());
        tw.Register<Crowder>();
        CurrentJournal().lines.clear();
    }
    std::vector<std::string>& journal() { return CurrentJournal().lines; }
};
} // namespace

TEST_F(ObjectModel, LifecycleRunsInOrderAndStartPrecedesTheFirstUpdate) {
    GameObject* go = tw->CreateGameObject("A");
    auto* r = go->AddComponent<Recorder>();
    // No step has run yet: Awake and OnEnable happen inside AddComponent, while Start waits for
    // the first frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    tw.Step();
    EXPECT_EQ(journal().back(), "r.Start");
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(r->fixedUpdates, 1);
    EXPECT_EQ(r->lateUpdates, 1);

    go->SetActive(false);
    tw.Step(3);
    EXPECT_EQ(r->updates, 1) << "inactive objects get no updates";
    go->SetActive(true);
    // The object is active again, so from here on only the component's own switch holds back the
    // updates. The two conditions are tested apart.
    r->SetEnabled(false);
    tw.Step();
    EXPECT_EQ(r->updates, 1) << "disabled components get no updates";

    tw->Destroy(go);
    EXPECT_NE(journal().back(), "r.OnDestroy") << "destruction waits for the end of the frame";
    tw.Step();
    EXPECT_EQ(journal().back(), "r.OnDestroy");
    // Switching the object off and on must not run Start a second time.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.Start"), 1);
}

TEST_F(ObjectModel, ComponentsAddedInBulkDuringAnUpdateStartNextFrameAndTheRestOfThePhaseStillRuns) {
    auto* crowder = tw->CreateGameObject("Crowd")->AddComponent<Crowder>();
    // Created after the crowder, so its update comes later in the same phase, when the list has
    // already grown.
    auto* after = tw->CreateGameObject("After")->AddComponent<Counter>();
    tw.Step();
    ASSERT_EQ(crowder->made.size(), 600u);
    EXPECT_EQ(after->count, 1) << "a component after the one that added the crowd still updates this frame";
    EXPECT_EQ(crowder->made.front()->count, 0) << "new components start before their first update, next frame";
    tw.Step();
    EXPECT_EQ(after->count, 2);
    for (const Counter* c : crowder->made) ASSERT_EQ(c->count, 1);
}

TEST_F(ObjectModel, RefsGoNullWhenTheTargetIsDestroyedEvenIfTheSlotIsReused) {
    GameObject* a = tw->CreateGameObject("A");
    Ref<GameObject> ra(a);
    Ref<Counter> rc(a->AddComponent<Counter>());
    // From the destruction on, the plain pointer a must not be used; the handles are compared with
    // null only.
    EXPECT_EQ(ra.get(), a);
    tw->Destroy(a);
    tw.Step();
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_EQ(rc.get(), nullptr);
    // New objects reuse the freed slots; the old handles must not see them.
    for (int i = 0; i < 4; ++i) tw->CreateGameObject("B")->AddComponent<Counter>();
    // A handle that knew only the slot would now find one of the B objects, so it must also tell
    // the old occupant from the new.
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_EQ(rc.get(), nullptr);
    EXPECT_FALSE(Ref<GameObject>().get());
}

TEST_F(ObjectModel, DelayedDestroyAndComponentDestroy) {
    GameObject* a = tw->CreateGameObject("A");
    auto* c = a->AddComponent<Counter>();
    Ref<Counter> rc(c);
    // Destroying a component leaves its object in place; a is used again below.
    tw->Destroy(c);
    tw.Step();
    EXPECT_FALSE(rc);
    EXPECT_EQ(a->GetComponent<Counter>(), nullptr);

    Ref<GameObject> ra(a);
    Ref<GameObject> rb(tw->CreateGameObject("B"));
    // Times count from here: a is due at 0.5. After 0.2 b is given 0.1 more and is due at 0.3. The
    // check at 0.34 finds b gone and a alive, the one at 0.4 still finds a, and at 0.6 it is gone.
    tw->Destroy(a, 0.5f);
    tw.RunFor(0.2f);
    tw->Destroy(rb.get(), 0.1f); // asked for later, due sooner
    tw.RunFor(0.14f);
    EXPECT_FALSE(rb);
    EXPECT_TRUE(ra);
    tw.RunFor(0.06f);
    EXPECT_TRUE(ra);
    tw.RunFor(0.2f);
    EXPECT_FALSE(ra);
}

TEST_F(ObjectModel, HierarchyActivityAndSearches) {
    GameObject* root = tw->CreateGameObject("Root");
    GameObject* arm = tw->CreateGameObject("Arm");
    GameObject* hand = tw->CreateGameObject("Hand");
    arm->transform().SetParent(&root->transform());
    hand->transform().SetParent(&arm->transform());
    hand->tag = "Player";
    auto* counter = hand->AddComponent<Counter>();

    // A transform searches below itself, so the path leaves out its own name. The world takes a
    // path from the root or a bare name at any depth.
    EXPECT_EQ(root->transform().Find("Arm/Hand"), &hand->transform());
    EXPECT_EQ(tw->Find("Root/Arm/Hand"), hand);
    EXPECT_EQ(tw->Find("Hand"), hand);
    EXPECT_EQ(tw->FindWithTag("Player"), hand);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), counter);
    // The search upward starts with the object itself, so it finds the hand's own transform and
    // not the arm's.
    EXPECT_EQ(hand->GetComponentInParent<Transform>(), &hand->transform());
    EXPECT_EQ(tw->FindObjectOfType<Counter>(), counter);

    arm->SetActive(false);
    // The hand's own flag is untouched; it is inactive only through the arm. That is why switching
    // the arm back on is enough further down.
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_FALSE(hand->activeInHierarchy());
    EXPECT_EQ(tw->Find("Hand"), nullptr) << "finding skips inactive objects";
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(true), counter);
    EXPECT_TRUE(tw->FindGameObjectsWithTag("Player").empty());
    arm->SetActive(true);
    EXPECT_TRUE(hand->activeInHierarchy());

    // Destroying the root takes the whole tree.
    Ref<GameObject> rh(hand);
    tw->Destroy(root);
    tw.Step();
    EXPECT_FALSE(rh);
}

TEST_F(ObjectModel, TransformsComposeThroughParents) {
    GameObject* parent = tw->CreateGameObject("P");
    GameObject* child = tw->CreateGameObject("C");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quat::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    // Passing false keeps the local values and not the world pose, so the child takes on the
    // parent's turn and scale.
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({0, 0, 1});
    // Local +z of a parent turned 90 degrees to the right is world +x, scaled by 2.
    Vec3 p = child->transform().position();
    // The parent stands at x 10 and the child's local 1 is doubled, so 10 + 2 * 1 = 12. The
    // inverse below takes this back: (12 - 10) / 2 = 1.
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    Vec3 back = parent->transform().InverseTransformPoint(p);
    EXPECT_NEAR(back.z, 1, 1e-4);
    EXPECT_NEAR(child->transform().forward().x, 1, 1e-4);

    // Re-parenting keeps the world pose by default.
    child->transform().SetParent(nullptr);
    EXPECT_NEAR(child->transform().position().x, 12, 1e-4);
    // Without a parent the child must carry the scale of 2 itself to look the same.
    EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-4);

    // The target shares the child's x of 12, so the direction is straight along +z. The quarter
    // turn after it leads to +x.
    child->transform().LookAt(Vec3{12, 0, 10});
    EXPECT_NEAR(child->transform().forward().z, 1, 1e-4);
    child->transform().Rotate({0, 90, 0});
    EXPECT_NEAR(child->transform().forward().x, 1, 1e-4);
    // A parent cannot become its own descendant.
    child->transform().SetParent(&parent->transform());
    parent->transform().SetParent(&child->transform());
    // The request is ignored and the parent remains a root; a loop would leave walks up the tree
    // without an end.
    EXPECT_EQ(parent->transform().parent(), nullptr);
}

TEST_F(ObjectModel, InstantiatePointsInternalReferencesIntoTheCopy) {
    GameObject* original = tw->CreateGameObject("Gun");
    GameObject* muzzle = tw->CreateGameObject("Muzzle");
    GameObject* outside = tw->CreateGameObject("World");
    muzzle->transform().SetParent(&original->transform());
    auto* h = original->AddComponent<Holder>();
    // One reference points inside the tree that is copied, the other outside it. Both kinds are
    // needed, as only the first may change in the copy.
    h->anchor = Ref<Transform>(&muzzle->transform());
    h->other = Ref<GameObject>(outside);
    h->number = 7;
    original->transform().SetPosition({1, 2, 3});

    GameObject* copy = tw->Instantiate(*original, Vec3{5, 0, 0}, Quat::Identity());
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(copy->name, "Gun(Clone)");
    EXPECT_EQ(hc->number, 7);
    EXPECT_EQ(hc->anchor.get(), copy->transform().Find("Muzzle")) << "inside the tree: the copy's muzzle";
    EXPECT_EQ(hc->other.get(), outside) << "outside the tree: unchanged";
    EXPECT_NEAR(copy->transform().position().x, 5, 1e-5);
}
