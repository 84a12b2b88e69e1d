/*
 * Checks how JSON becomes live objects, through scenes, prefab instances with overrides, record
 * tables and resources, and what a rejected document leaves behind. Data files go into the
 * TestWorld's data folder, a load runs, and the result is read back through the reflected fields
 * of Holder and Counter. The fixture supplies what the tests share: registered types, named layers
 * and the Props/Crate prefab. One test leaves loading aside and compares world hashes for equal
 * and different seeds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestComponents.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {
struct SceneLoading : ::testing::Test {
    TestWorld tw;
    SceneLoading() {
        RegisterTestTypes(tw.types());
        // The journal is one static object for the whole process, so lines from an earlier test
        // would still be in it.
        CurrentJournal().lines.clear();
        // A layer's number is its place in this list: Default is 0, seven blanks hold 1 to 7, so
        // Player is 8, Wall 9 and Floor 10. Adding or dropping a blank shifts the layer and mask
        // numbers expected below.
        tw.WriteData("config/layers.json", json::parse(R"({"layers": ["Default", "", "", "", "", "", "", "",
            "Player", "Wall", "Floor"]})"));
        // Layers are read at world creation; a fresh world picks the file up.
        tw.world().layers().LoadFile((tw.dataDir() / "config/layers.json").string());
        // The child has both an id and a name. "#lid" is a reference by id inside this prefab,
        // while scene paths such as "Lid/active" and "#crate/Lid" use the name.
        tw.WriteData("resources/Props/Crate.json", json::parse(R"({
            "name": "Crate", "tag": "Prop",
            "components": [{"type": "Holder", "number": 3, "anchor": "#lid"}],
            "children": [{"id": "lid", "name": "Lid", "components": [{"type": "Counter"}]}]})"));
    }
    size_t ObjectCount() {
        size_t n = 0;
        tw->VisitObjects([&](GameObject&) { ++n; });
        return n;
    }
};
} // namespace

TEST_F(SceneLoading, FieldsReferencesAndPrefabInstancesLoad) {
    // Alpha refers to "#b" and "#crate/Lid" before either entry appears, so references can be
    // resolved only once those objects exist. In overrides, "@Holder/number" is a component field
    // on the instance's root, "Lid/@Counter/step" one on a child, and "Lid/active" a key of the
    // child itself.
    auto r = tw.LoadScene(json::parse(R"({"objects": [
        {"id": "a", "name": "Alpha", "tag": "Player", "layer": "Wall",
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
         "components": [{"type": "Holder", "number": -4, "ratio": 0.25, "flag": true, "text": "hi",
                          "point": [1, 2, 3], "turn": [0, 0, 0, 1], "tint": [1, 0, 0], "mask": ["Wall", "Floor"],
                          "mood": "Alert", "other": "#b", "anchor": "#b", "counter": "#b",
                          "spawn": "prefab:Props/Crate", "group": ["#a", "#b", "#crate/Lid"],
                          "rows": [{"name": "MP5", "price": 300}]}]},
        {"id": "b", "name": "Beta", "active": false, "components": [{"type": "Counter", "enabled": false}]},
        {"id": "crate", "prefab": "Props/Crate", "transform": {"position": [5, 0, 0]},
         "overrides": {"@Holder/number": 9, "Lid/@Counter/step": 4, "Lid/active": false}}
    ]})"));
    ASSERT_TRUE(r.ok()) << r.FirstError();
    GameObject* a = tw->Find("Alpha");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->layer(), 9);
    EXPECT_NEAR(a->transform().forward().x, 1, 1e-5);
    auto* h = a->GetComponent<Holder>();
    EXPECT_EQ(h->number, -4);
    EXPECT_FLOAT_EQ(h->ratio, 0.25f);
    EXPECT_TRUE(h->flag);
    // Names become bits by layer number: Wall is 9 and Floor 10, giving 512 + 1024 = 1536.
    EXPECT_EQ(h->mask.value, (1u << 9) | (1u << 10));
    EXPECT_EQ(h->mood, Mood::Alert);
    EXPECT_EQ(h->other->name, "Beta");
    // "#b" was given to both fields; the field's type decides whether it yields the object or the
    // Counter on it.
    EXPECT_EQ(h->counter.get(), h->other->GetComponent<Counter>());
    EXPECT_FALSE(h->counter->enabled());
    EXPECT_EQ(h->spawn.path, "Props/Crate");
    ASSERT_EQ(h->group.size(), 3u);
    EXPECT_EQ(h->group[0].get(), a);
    ASSERT_EQ(h->rows.size(), 1u);
    EXPECT_EQ(h->rows[0].price, 300);

    GameObject* crate = tw->FindWithTag("Prop");
    ASSERT_NE(crate, nullptr);
    auto* ch = crate->GetComponent<Holder>();
    EXPECT_EQ(ch->number, 9) << "override wins over the prefab";
    Transform* lid = crate->transform().Find("Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(ch->anchor.get(), lid) << "prefab-internal references resolve inside the instance";
    EXPECT_EQ(h->group[2].get(), &lid->gameObject()) << "a path after the id reaches into the instance";
    EXPECT_FALSE(lid->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(lid->gameObject().GetComponent<Counter>()->step, 4);
}

TEST_F(SceneLoading, BadDataNamesFileAndPointerAndCreatesNothing) {
    // A contains B and B contains A, so expanding either would never end without a check. The
    // pointer expected for this case, "/children/0/prefab", is a place inside a prefab file, not
    // in the scene.
    tw.WriteData("resources/Loop/A.json", json::parse(R"({"children": [{"prefab": "Loop/B"}]})"));
    tw.WriteData("resources/Loop/B.json", json::parse(R"({"children": [{"prefab": "Loop/A"}]})"));
    struct Case {
        const char* scene;
        const char* pointer;
        const char* message;
    } cases[] = {
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type", "unknown component"},
        {R"({"objects": [{"components": [{"type": "Counter", "speed": 1}]}]})", "/objects/0/components/0/speed", "no field"},
        {R"({"objects": [{"components": [{"type": "Counter", "count": "x"}]}]})", "/objects/0/components/0/count", "integer"},
        {R"({"objects": [{}, {"components": [{"type": "Holder", "other": "#ghost"}]}]})", "/objects/1/components/0/other", "#ghost"},
        {R"({"objects": [{"id": "c", "prefab": "Props/Crate"}, {"components": [{"type": "Holder", "other": "#c/Handle"}]}]})",
         "/objects/1/components/0/other", "no child \"Handle\""},
        {R"({"objects": [{"prefab": "Loop/A"}]})", "/children/0/prefab", "cycle"},
        {R"({"objects": [{"prefab": "Missing/Thing"}]})", "/objects/0/prefab", "no prefab"},
        {R"({"objects": [{"layer": "Lava"}]})", "/objects/0/layer", "unknown layer"},
        {R"({"objects": [{"transform": {"position": [1, 2]}}]})", "/objects/0/transform/position", "[x, y, z]"},
        {R"({"objects": [{"colour": 1}]})", "/objects/0/colour", "unknown object key"},
        {R"({"objects": [{"components": [{"type": "Holder", "spawn": "prefab:Nope"}]}]})", "/objects/0/components/0/spawn", "no prefab"},
    };
    for (const auto& c : cases) {
        CurrentJournal().lines.clear();
        auto r = tw.LoadScene(json::parse(c.scene), "Bad");
        ASSERT_FALSE(r.ok()) << c.scene;
        bool found = false;
        // A load may report several errors, so one entry has to match in full: pointer, part of
        // the message and a file name that is not empty.
        for (const auto& e : r.errors)
            found = found || (e.pointer == c.pointer && e.message.find(c.message) != std::string::npos &&
                              !e.file.empty());
        EXPECT_TRUE(found) << c.scene << " -> " << r.FirstError();
        // In the "#ghost" case object 0 is valid and only object 1 is bad; a count of zero means
        // the good one was not left behind either.
        EXPECT_EQ(ObjectCount(), 0u) << c.scene;
        EXPECT_TRUE(CurrentJournal().lines.empty()) << "no lifecycle call for a failed load";
    }
    // Malformed JSON on disk.
    std::ofstream(tw.dataDir() / "scenes/Broken.json") << "{\"objects\": [";
    // The temporary ofstream above is destroyed at the end of its statement, so the text is
    // written out before this load. The explicit std::string selects loading by name, since a bare
    // literal could convert to json too.
    auto r = tw.LoadScene(std::string("Broken"));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.FirstError().find("Broken.json"), std::string::npos);
    EXPECT_NE(r.FirstError().find("malformed"), std::string::npos);
}

TEST_F(SceneLoading, SingleAdditiveUnloadAndObjectsThatSurvive) {
    ASSERT_TRUE(tw.LoadScene(json::parse(R"({"objects": [{"name": "Keeper"}, {"name": "Temp"}]})"), "Game").ok());
    tw->DontDestroyOnLoad(*tw->Find("Keeper"));
    ASSERT_TRUE(tw.LoadScene(json::parse(R"({"objects": [{"name": "MapThing"}]})"), "Map", LoadSceneMode::Additive).ok());
    EXPECT_EQ(tw->activeScene()->name(), "Game") << "an additive load keeps the active scene";
    EXPECT_NE(tw->Find("MapThing"), nullptr);
    tw->UnloadScene("Map");
    tw.Step();
    EXPECT_EQ(tw->Find("MapThing"), nullptr);
    EXPECT_EQ(tw->GetSceneByName("Map"), nullptr);

    tw.WriteData("scenes/Menu.json", json::parse(R"({"objects": [{"name": "Button"}]})"));
    // Unlike the fixture's helper, the world's own LoadScene queues the load, so Temp is still
    // there until the step. The new scene then replaces the old one; Keeper stays because it was
    // exempted above.
    tw->LoadScene("Menu");
    EXPECT_NE(tw->Find("Temp"), nullptr) << "a queued load happens at the end of the frame";
    tw.Step();
    EXPECT_EQ(tw->Find("Temp"), nullptr);
    EXPECT_NE(tw->Find("Keeper"), nullptr);
    EXPECT_NE(tw->Find("Button"), nullptr);
    EXPECT_EQ(tw->activeScene()->name(), "Menu");
}

TEST_F(SceneLoading, ResourcesSpawnAndRejectPathsLeavingTheDataFolder) {
    GameObject* c = tw->InstantiateResource("Props/Crate", {1, 0, 0});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "Crate");
    EXPECT_EQ(c->GetComponent<Holder>()->anchor.get(), c->transform().Find("Lid"));
    // Capturing starts after the good spawn, so the two messages counted below belong to the two
    // refused paths, one that climbs with ".." and one that is absolute.
    LogCapture logs(log::Level::Error);
    EXPECT_EQ(tw->InstantiateResource("../scenes/Test"), nullptr);
    EXPECT_EQ(tw->InstantiateResource("/etc/passwd"), nullptr);
    EXPECT_EQ(logs.messages().size(), 2u);
}

TEST_F(SceneLoading, SameSeedSameHashAndAnotherSeedDiffers) {
    // Each run builds its own world, so the second run with seed 7 starts the random sequence
    // afresh instead of continuing the first one's.
    auto run = [](uint64_t seed) {
        TestWorld w(TestWorld::Options{seed});
        RegisterTestTypes(w.types());
        for (int i = 0; i < 20; ++i) {
            GameObject* go = w->CreateGameObject("Obj" + std::to_string(i));
            go->transform().SetPosition(w->random().insideUnitSphere() * 10.0f);
            go->AddComponent<Counter>()->step = static_cast<float>(w->random().Range(1, 5));
        }
        w.Step(50);
        return w.Hash();
    };
    EXPECT_EQ(run(7), run(7));
    // Guards the test itself: a hash that ignored the objects would pass the equality above.
    EXPECT_NE(run(7), run(8));
}

TEST_F(SceneLoading, ARecordListNamesATableThatSeveralScenesShare) {
    // Row b leaves out its price and so keeps the default of 0.
    tw.WriteData("tables/prices.json", json::parse(R"({"type": "Row", "rows": [{"name": "a", "price": 5}, {"name": "b"}]})"));
    tw.WriteData("tables/crooked.json", json::parse(R"({"type": "Row", "rows": [{"name": "a", "price": "lots"}]})"));
    tw.WriteData("tables/other.json", json::parse(R"({"type": "Journal", "rows": []})"));
    auto ok = tw.LoadScene(json::parse(R"({"objects": [{"components": [{"type": "Holder", "rows": "table:prices"}]}]})"));
    ASSERT_TRUE(ok.ok()) << ok.FirstError();
    Holder* h = tw->FindObjectOfType<Holder>();
    ASSERT_TRUE(h && h->rows.size() == 2);
    EXPECT_EQ(h->rows[0].price, 5);
    EXPECT_EQ(h->rows[1].name, "b");

    struct Case {
        const char* rows;
        const char* file;
        const char* pointer;
        const char* message;
    } cases[] = {
        {"table:missing", "", "/objects/0/components/0/rows", "no file tables/missing.json"},
        {"table:../scenes/x", "", "/objects/0/components/0/rows", "not a file name"},
        {"table:other", "", "/objects/0/components/0/rows", "holds Journal rows, not Row"},
        {"prices", "", "/objects/0/components/0/rows", "\"table:Name\""},
        // A bad row is the table's fault: its file and row are named.
        {"table:crooked", "tables/crooked.json", "/rows/0/price", "integer"},
    };
    for (const auto& c : cases) {
        json scene = json::parse(R"({"objects": [{"components": [{"type": "Holder"}]}]})");
        scene["objects"][0]["components"][0]["rows"] = c.rows;
        auto r = tw.LoadScene(scene, "Bad");
        ASSERT_FALSE(r.ok()) << c.rows;
        bool found = false;
        // An empty file in the case means that any file is accepted. The crooked table pins it,
        // because its pointer counts from the root of the table and would mean nothing in the
        // scene.
        for (const auto& e : r.errors)
            found = found || (e.pointer == c.pointer && e.message.find(c.message) != std::string::npos &&
                              (*c.file == 0 || e.file == c.file));
        EXPECT_TRUE(found) << c.rows << " -> " << r.FirstError();
    }
}
