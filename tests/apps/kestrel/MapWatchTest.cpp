// play --map N --watch: a map file changed on disk is played again; one with errors is not loaded,
// and the last good map plays on while the errors name the file and the pointer.
#include <gtest/gtest.h>

#include <fstream>

#include "MapWatch.h"
#include "frontend/ManagerMenu.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "mission/LevelHolder.h"
#include "platform/core/Transform.h"
#include "platform/net/RoomClient.h"
#include "platform/store/ProfileStore.h"
#include "support/TestWorld.h"

using namespace kestrel;
using nlohmann::json;

namespace {

/// The repository's data with a Food Court of its own to edit.
struct EditableData {
    test::TempDir tmp{"kestrel-watch"};
    std::filesystem::path root = tmp.path() / "data";
    std::filesystem::path map = root / "scenes" / "Food Court.json";
    json original;

    EditableData() {
        const auto repo = test::RepoDataDir();
        std::filesystem::create_directories(root / "scenes");
        for (const auto& e : std::filesystem::directory_iterator(repo))
            if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(std::filesystem::absolute(e.path()), root / e.path().filename());
        for (const auto& e : std::filesystem::directory_iterator(repo / "scenes"))
            if (e.path().filename() != "Food Court.json") std::filesystem::create_symlink(std::filesystem::absolute(e.path()), root / "scenes" / e.path().filename());
        original = json::parse(std::ifstream(repo / "scenes" / "Food Court.json"));
        Write(original);
    }
    void Write(const json& j) const { std::ofstream(map) << j.dump(1); }
};

LevelHolder* Map(World& world) {
    for (int i = 0; i < 300; ++i) {
        if (LevelHolder* h = world.FindObjectOfType<LevelHolder>()) return h;
        world.Frame(world.time().fixedDeltaTime());
    }
    return nullptr;
}

} // namespace

TEST(MapWatch, AChangedMapIsPlayedAgainAndABadOneLeavesTheLastGoodMapWithItsErrors) {
    EditableData data;
    TypeRegistry types;
    RegisterGameTypes(types);
    auto profile = ProfileStore::CreateInMemory();
    World world(types, WorldOptions{3, data.root});
    GameServiceOptions services;
    services.profile = profile.get();
    AddGameServices(world, std::move(services));
    ManagerMenu::WriteLaunchKeys(*profile, 0, 0);
    ASSERT_TRUE(world.LoadSceneNow("Game").ok());
    Ref<LevelHolder> first = Map(world);
    ASSERT_TRUE(first.get());
    MapWatch& watch = world.AddService<MapWatch>(world, data.map);

    // A wall that lost its end: nothing is loaded, the map in play stays, the error names where.
    json broken = data.original;
    broken["greybox"]["walls"][0].erase("to");
    data.Write(broken);
    watch.Poll();
    ASSERT_FALSE(watch.errors().empty());
    EXPECT_NE(watch.errors()[0].find("Food Court.json"), std::string::npos) << watch.errors()[0];
    EXPECT_NE(watch.errors()[0].find("/greybox/walls/0"), std::string::npos) << watch.errors()[0];
    for (int i = 0; i < 20; ++i) world.Frame(world.time().fixedDeltaTime());
    EXPECT_EQ(watch.reloads(), 0);
    EXPECT_EQ(world.FindObjectOfType<LevelHolder>(), first.get()) << "the last good map plays on";

    // Mended, with its first spawn moved: played again from the file as it now stands.
    json moved = data.original;
    for (json& o : moved["objects"])
        if (o["name"] == "Spawns") o["children"][0]["transform"]["position"][0] = -2.25;
    data.Write(moved);
    watch.Poll();
    EXPECT_TRUE(watch.errors().empty());
    EXPECT_EQ(watch.reloads(), 1);
    world.Frame(world.time().fixedDeltaTime());
    EXPECT_FALSE(first.get()) << "the old map went with the game scene";
    LevelHolder* again = Map(world);
    ASSERT_TRUE(again);
    ASSERT_FALSE(again->spawns.empty());
    EXPECT_FLOAT_EQ(again->spawns[0]->transform().position().x, -2.25f);

    // Saved again without a change: nothing to do.
    data.Write(moved);
    watch.Poll();
    EXPECT_EQ(watch.reloads(), 1);
}
