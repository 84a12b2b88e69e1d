// The map check on a small fixture map: two rooms joined by a doorway, spawns in the first, a hostile
// and a bag in the second. Each case breaks the map one way and expects the one error that says so.
#include <gtest/gtest.h>

#include <functional>

#include "game/GameTypes.h"
#include "game/MapCheck.h"
#include "platform/core/TypeRegistry.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

// A transform with just a position. Assigning it replaces the old transform whole, rotation
// included.
json At(float x, float y, float z) { return {{"position", {x, y, z}}}; }

/// West room (-6..0) with the spawns, east room (0..6) with the hostile and the bag, a door between.
json Fixture() {
    // Both rooms leave out their wall at x = 0 and "Middle" fills it. It starts at z = -4, so the
    // door's offset of 4 puts the opening at z = 0, where the leaf hangs, turned 90 degrees to lie
    // along the wall. The order of the objects matters: the expected pointers count on Spawn 1 at
    // 1, Hostiles at 2, Bag at 3 and Doors at 4.
    json m = json::parse(R"({
      "greybox": {
        "floors": [{"min": [-8, -6], "max": [8, 6]}],
        "rooms": [
          {"name": "West", "min": [-6, -4], "max": [0, 4], "walls": {"east": false}},
          {"name": "East", "min": [0, -4], "max": [6, 4], "walls": {"west": false}}],
        "walls": [{"name": "Middle", "from": [0, -4], "to": [0, 4],
                   "openings": [{"type": "door", "name": "Middle Door", "offset": 4, "width": 1.4, "height": 2.3}]}],
        "props": [{"kind": "box", "name": "Pillar", "at": [-3, 2.5], "size": [1, 3, 1]}]
      },
      "objects": [
        {"id": "s0", "name": "Spawn 0", "transform": {"position": [-4, 0, -2]}},
        {"id": "s1", "name": "Spawn 1", "transform": {"position": [-4, 0, 0]}},
        {"name": "Hostiles", "children": [{"id": "h0", "name": "Guard", "transform": {"position": [3, 0, 0]}}]},
        {"id": "b0", "name": "Bag", "transform": {"position": [4, 0, 2]}},
        {"name": "Doors", "children": [{"name": "Middle Leaf", "prefab": "Greybox/Door",
                                         "transform": {"position": [0, 1.14, 0], "rotation": [0, 90, 0]}}]},
        {"name": "Navigation", "components": [{"type": "NavMeshSettings", "layers": ["Default", "Wall", "Floor", "Props"]}]},
        {"name": "Map", "components": [{"type": "LevelHolder", "spawns": ["#s0", "#s1"], "Enemies": ["#h0"], "Bags": ["#b0"]}]}
      ]})");
    return m;
}

// Returns a reference into the map, so a case can edit the object in place. Searches the top level
// and one level of children, which is as deep as the fixture goes; the first match wins.
json& Named(json& map, const char* name) {
    for (json& o : map["objects"]) {
        if (o.value("name", "") == name) return o;
        if (o.contains("children"))
            for (json& c : o["children"])
                if (c.value("name", "") == name) return c;
    }
    // The test is marked failed, and the map itself is returned because a reference has to refer
    // to something.
    ADD_FAILURE() << "no object " << name;
    return map;
}

// The map is passed in memory and the path merely labels the errors. The repository's data
// directory is there for what the map refers to, such as the Greybox/Door prefab.
std::vector<DataError> Check(const json& map) {
    TypeRegistry types;
    RegisterGameTypes(types);
    return CheckMapPlayable(map, "scenes/Fixture.json", RepoDataDir(), types);
}

} // namespace

TEST(MapCheck, ASoundMapPassesAndEachFaultIsNamedWithItsObject) {
    // The unbroken map must pass first, or an error found in a case below could not be put down to
    // its one change.
    EXPECT_TRUE(Check(Fixture()).empty()) << Check(Fixture()).front().ToString();

    // The numbers are chosen against the fixture: z = 20 lies far beyond the floor's edge at 6,
    // and (-3, 2.5) is where the pillar stands. Without its opening the middle wall is solid from
    // z = -4 to 4, so the guard is still on the mesh but cut off. Lowering the leaf from 1.14 to 0
    // gives the 1.14 m in the message.
    struct Case {
        const char* fault;
        std::function<void(json&)> breakIt;
        const char* pointer;
        const char* says;
    } cases[] = {
        {"a spawn in a pillar", [](json& m) { Named(m, "Spawn 1")["transform"] = At(-3, 0, 2.5); }, "/objects/1",
         "spawn \"Spawn 1\" stands inside \"Pillar\""},
        {"a hostile out in the void", [](json& m) { Named(m, "Guard")["transform"] = At(3, 0, 20); }, "/objects/2/children/0",
         "hostile \"Guard\" stands off the navigation mesh"},
        {"a bag on top of a wall", [](json& m) { Named(m, "Bag")["transform"] = At(6, 3, 2); }, "/objects/3",
         "intel bag \"Bag\" stands off the navigation mesh"},
        {"the east room walled off", [](json& m) { m["greybox"]["walls"][0].erase("openings"); }, "/objects/2/children/0",
         "hostile \"Guard\" cannot be reached from the spawns"},
        {"a door leaf in a wider opening", [](json& m) { m["greybox"]["walls"][0]["openings"][0]["width"] = 2.2; },
         "/objects/4/children/0", "door leaf \"Middle Leaf\" is 1.40 m wide but its opening \"Middle Door\" is 2.20 m"},
        {"a door leaf turned across its wall", [](json& m) { Named(m, "Middle Leaf")["transform"]["rotation"] = {0, 0, 0}; },
         "/objects/4/children/0", "turned across its opening"},
        {"a door leaf on the floor", [](json& m) { Named(m, "Middle Leaf")["transform"]["position"] = {0, 0, 0}; },
         "/objects/4/children/0", "hangs 1.14 m below its opening"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh copy for each case, so faults don't add up.
        json map = Fixture();
        c.breakIt(map);
        auto errors = Check(map);
        // Stops here on an empty list, since the message at the end reads front().
        ASSERT_FALSE(errors.empty());
        // One break can raise several errors: walling off the east room cuts off the bag as well
        // as the guard. The case passes if a single error matches in pointer, text and file
        // together.
        bool found = false;
        for (const DataError& e : errors)
            found |= e.pointer == c.pointer && e.message.find(c.says) != std::string::npos && e.file == "scenes/Fixture.json";
        EXPECT_TRUE(found) << errors.front().ToString();
    }
}

TEST(MapCheck, TheShippedMapsArePlayable) {
    TypeRegistry types;
    RegisterGameTypes(types);
    // Each error becomes its own failure, so one run lists all that is wrong with the maps.
    for (const DataError& e : CheckMapsPlayable(RepoDataDir(), types)) ADD_FAILURE() << e.ToString();
}
