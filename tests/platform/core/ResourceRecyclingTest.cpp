// Destroyed copies of a prefab resource come back on the next instantiation: the copy must be
// indistinguishable from a fresh build, and nothing that pointed at the old copy may reach it.
#include <gtest/gtest.h>

#include <functional>

#include "TestComponents.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {
// Resource name without folder root and extension. The fixture writes the matching file at
// resources/Props/Shot.json.
constexpr const char* kShot = "Props/Shot";

struct ResourceRecycling : ::testing::Test {
    TestWorld tw;
    ResourceRecycling() {
        RegisterTestTypes(tw.types());
        // The journal is reached without going through the world, so lines from an earlier test
        // could still be in it.
        CurrentJournal().lines.clear();
        tw.WriteData("resources/Props/Shot.json", json::parse(R"({
            "name": "Shot", "tag": "Prop",
            "components": [{"type": "Recorder", "label": "shot"},
                           {"type": "Holder", "number": 3, "anchor": "#tip", "text": "a text too long for any small buffer"}],
            "children": [{"id": "tip", "name": "Tip", "transform": {"position": [0, 0, 1]},
                          "components": [{"type": "Counter", "step": 2}]}]})"));
    }
    std::vector<std::string>& journal() { return CurrentJournal().lines; }
};
} // namespace

TEST_F(ResourceRecycling, RecycledCopyIsFreshAndHandlesToTheOldCopyStayDead) {
    GameObject* first = tw->InstantiateResource(kShot, {5, 0, 0});
    ASSERT_NE(first, nullptr);
    tw.Step();
    // The handles are taken while the copy is alive, one each to the root, a component and a
    // child, because all three kinds must go dead.
    Ref<GameObject> oldRoot(first);
    Ref<Holder> oldHolder(first->GetComponent<Holder>());
    Ref<Transform> oldTip(first->transform().Find("Tip"));
    // Everything a game could leave behind on a copy: fields, name, tag, layer, pose, a pending call.
    auto* holder = first->GetComponent<Holder>();
    holder->number = 99;
    holder->text = "changed";
    first->name = "Renamed";
    first->tag = "Other";
    first->SetLayer(4);
    first->transform().Find("Tip")->SetLocalPosition({7, 7, 7});
    first->transform().Find("Tip")->gameObject().GetComponent<Counter>()->count = 40;
    // Due after 0.5 s, well inside the full second that runs later, so a surviving call would show
    // in the journal.
    first->GetComponent<Recorder>()->Invoke("Ping", 0.5f);
    // The copy becomes a spare during the step that follows, which is why the count is read only
    // after it.
    tw->Destroy(first);
    tw.Step();
    EXPECT_EQ(tw->SpareCount(kShot), 1u);
    // Compares only the last two lines, because the journal also holds what the copy logged while
    // it was alive.
    EXPECT_EQ((std::vector<std::string>{journal().end() - 2, journal().end()}),
              (std::vector<std::string>{"shot.OnDisable", "shot.OnDestroy"}));

    // Clears the old copy's lines, so everything recorded from here on belongs to the new one.
    journal().clear();
    GameObject* again = tw->InstantiateResource(kShot, {1, 2, 3});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(tw->SpareCount(kShot), 0u) << "the spare was used";
    // Awake and OnEnable run inside the instantiation. Start comes only once the world steps, as
    // the next comparison shows.
    EXPECT_EQ(journal(), (std::vector<std::string>{"shot.Awake", "shot.OnEnable"}));
    tw.RunFor(1.0f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"shot.Awake", "shot.OnEnable", "shot.Start"}))
        << "the old copy's delayed call died with it";

    EXPECT_EQ(oldRoot.get(), nullptr);
    EXPECT_EQ(oldHolder.get(), nullptr);
    EXPECT_EQ(oldTip.get(), nullptr);
    EXPECT_EQ(again->name, "Shot");
    EXPECT_EQ(again->tag, "Prop");
    EXPECT_EQ(again->layer(), 0);
    EXPECT_EQ(again->transform().position(), Vec3(1, 2, 3));
    Transform* tip = again->transform().Find("Tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->localPosition(), Vec3(0, 0, 1));
    const auto* fresh = again->GetComponent<Holder>();
    EXPECT_EQ(fresh->number, 3);
    EXPECT_EQ(fresh->text, "a text too long for any small buffer");
    EXPECT_EQ(fresh->anchor.get(), tip) << "references point into the new copy";
    // One second is 50 updates of 0.02 s at a step of 2, which gives 100. Had the old count of 40
    // been kept, it would read 140.
    EXPECT_EQ(tip->gameObject().GetComponent<Counter>()->count, 2 * 50) << "counting from zero since its Start";
}

TEST_F(ResourceRecycling, CopiesWhoseShapeChangedAreDeletedNotRecycled) {
    // The changes touch the set of components or the tree of children, unlike the field values
    // altered in the test above, which a spare can have reset.
    const std::vector<std::pair<const char*, std::function<void(GameObject&)>>> changes = {
        {"a component added", [](GameObject& go) { go.AddComponent<Counter>(); }},
        {"a component removed", [&](GameObject& go) { tw->Destroy(go.GetComponent<Holder>()); }},
        {"a child taken away", [](GameObject& go) { go.transform().Find("Tip")->SetParent(nullptr); }},
        {"a foreign child", [&](GameObject& go) { tw->CreateGameObject("Guest")->transform().SetParent(&go.transform()); }},
        {"another copy as child",
         [&](GameObject& go) { tw->InstantiateResource(kShot)->transform().SetParent(&go.transform()); }},
    };
    for (const auto& [what, change] : changes) {
        GameObject* go = tw->InstantiateResource(kShot);
        ASSERT_NE(go, nullptr);
        change(*go);
        // Lets the change settle before the copy is destroyed, since removing a component is
        // itself a Destroy.
        tw.Step();
        tw->Destroy(go);
        tw.Step();
        // Must be zero after every row, because a spare left by one would be handed to the next.
        // In the last row neither the outer nor the inner copy may be kept.
        EXPECT_EQ(tw->SpareCount(kShot), 0u) << what;
    }
}

TEST_F(ResourceRecycling, PrewarmedCopiesWaitWithoutLifecycleUpToTheLimit) {
    // Asks for far more than the limit. The test reads the real limit back and only bounds it, so
    // the exact number can change freely.
    EXPECT_TRUE(tw->PrewarmResource(kShot, 100));
    const size_t limit = tw->SpareCount(kShot);
    EXPECT_GE(limit, 8u);
    EXPECT_LT(limit, 100u) << "spares are bounded";
    EXPECT_TRUE(journal().empty()) << "a waiting copy is not alive";
    EXPECT_EQ(tw->Find("Shot"), nullptr);
    // Created after the spares were built but before one is used, so comparing creation ids tells
    // the two moments apart.
    GameObject* earlier = tw->CreateGameObject("Earlier");
    GameObject* go = tw->InstantiateResource(kShot);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(tw->SpareCount(kShot), limit - 1);
    EXPECT_EQ(tw->Find("Shot"), go);
    EXPECT_GT(go->transform().Find("Tip")->creationId(), earlier->creationId())
        << "ordered as created when instantiated, not when prewarmed";
    EXPECT_EQ(go->GetComponent<Holder>()->anchor.get(), go->transform().Find("Tip"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"shot.Awake", "shot.OnEnable"}));
    LogCapture logs(log::Level::Error);
    // A missing resource answers false and logs a single error, which the capture holds for the
    // count below.
    EXPECT_FALSE(tw->PrewarmResource("Props/Missing"));
    EXPECT_EQ(logs.messages().size(), 1u);
}

TEST_F(ResourceRecycling, PrewarmingWarmsWhatThePrefabNamesAsManyTimesAndStopsAtALoop) {
    // A launcher names the shot it fires; a loop names itself and the launcher.
    tw.WriteData("resources/Props/Launcher.json", json::parse(R"({
        "name": "Launcher", "components": [{"type": "Holder", "spawn": "prefab:Props/Shot"}]})"));
    tw.WriteData("resources/Props/Loop.json", json::parse(R"({
        "name": "Loop", "components": [{"type": "Holder", "spawn": "prefab:Props/Loop"}],
        "children": [{"name": "Inner", "components": [{"type": "Holder", "spawn": "prefab:Props/Launcher"}]}]})"));
    // Two launchers bring two shots with them, although only the launcher was asked for.
    EXPECT_TRUE(tw->PrewarmResource("Props/Launcher", 2));
    EXPECT_EQ(tw->SpareCount("Props/Launcher"), 2u);
    EXPECT_EQ(tw->SpareCount(kShot), 2u) << "each launcher may fire its own";

    // Spares add to those already waiting. One loop brings one more launcher through its child,
    // making 3, and that launcher brings one more shot, also making 3.
    EXPECT_TRUE(tw->PrewarmResource("Props/Loop", 1));
    EXPECT_EQ(tw->SpareCount("Props/Loop"), 1u) << "a prefab naming itself is not warmed again";
    EXPECT_EQ(tw->SpareCount("Props/Launcher"), 3u) << "found through a child";
    EXPECT_EQ(tw->SpareCount(kShot), 3u);
    EXPECT_TRUE(journal().empty()) << "warmed copies stay asleep";
}
