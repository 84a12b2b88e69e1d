// The placement check of a map's traps, barbed wire and cameras: what it reports, file and pointer.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/LevelObjectCheck.h"
#include "support/TempDir.h"

using namespace kestrel;
using nlohmann::json;

namespace {

// Writes the objects as the one map of a temporary data directory and runs the check on that
// directory, so file lookup and parsing are covered too. The errors are returned by value and
// don't depend on the directory afterwards.
std::vector<DataError> Check(const json& objects) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    // The stream is a temporary, closed at the end of this statement; the file is therefore
    // complete before the check opens it.
    std::ofstream(dir.path() / "scenes" / "Map.json") << json{{"objects", objects}}.dump();
    return CheckLevelObjects(dir.path());
}

// The id doubles as the name, and the holder refers to it as "#" plus the id.
json Trap(const std::string& id, json overrides) {
    return {{"id", id}, {"name", id}, {"prefab", "Level/WireTrap"}, {"overrides", overrides}};
}

json Holder(json traps) { return {{"name", "Map"}, {"components", {{{"type", "LevelHolder"}, {"Traps", traps}}}}}; }

} // namespace

TEST(LevelObjectCheck, AWellPlacedMapPassesAndEachFaultIsNamedWhereItIs) {
    struct Row {
        const char* fault;
        json objects;
        std::string pointer;  ///< "" for a clean map
        std::string says;
    };
    // Its view id sits on a child, so the override key contains slashes. In a JSON pointer each is
    // written ~1, as the expected pointer of the shared id shows.
    const json camera = {{"name", "Cam"}, {"prefab", "Level/SecurityCamera"},
                         {"overrides", {{"Camera Body/@NetworkView/view_id", 61}}}};
    // Pointers follow the order of the objects: with the trap at 0 and the camera at 1, a shared
    // id is reported on the camera and the message names the trap.
    const std::vector<Row> rows = {
        {"none", {Trap("t0", {{"@NetworkView/view_id", 60}}), camera, Holder({"#t0"})}, "", ""},
        {"a trap without its view id", {Trap("t0", json::object()), Holder({"#t0"})}, "/objects/0", "network view id"},
        {"a camera sharing a trap's id",
         {Trap("t0", {{"@NetworkView/view_id", 61}}), camera, Holder({"#t0"})},
         "/objects/1/overrides/Camera Body~1@NetworkView~1view_id", "already used at /objects/0/overrides"},
        {"a trap the level holder does not list", {Trap("t0", {{"@NetworkView/view_id", 60}}), Holder(json::array())},
         "/objects/0", "missing from the LevelHolder's Traps"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fault);
        const std::vector<DataError> errors = Check(r.objects);
        if (r.pointer.empty()) {
            // The streamed message is evaluated only on failure, so front() is never called on an
            // empty list.
            EXPECT_TRUE(errors.empty()) << errors.front().ToString();
            continue;
        }
        // One fault must give one error, with no follow-on reports; it also guards the indexing
        // below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].pointer, r.pointer);
        EXPECT_NE(errors[0].message.find(r.says), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].file.find("Map.json"), std::string::npos);
    }
}
