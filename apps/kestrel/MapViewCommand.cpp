#include "MapViewCommand.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "MapPlan.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "mission/MissionMaps.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/net/RoomClient.h"

namespace kestrel {
namespace {

/// The game scene's start room alone, where the operators wait before every map. Null when the game
/// scene has none (then the plan has no inset).
const Scene* LoadStartRoom(World& world, const std::filesystem::path& dataDir) {
    std::string error;
    auto game = ReadJsonFile(dataDir / "scenes" / "Game.json", error);
    if (!game || !game->contains("objects") || !(*game)["objects"].is_array()) return nullptr;
    for (const nlohmann::json& o : (*game)["objects"])
        if (o.is_object() && o.value("name", "") == "Start Room") {
            auto loaded = world.LoadSceneJson({{"objects", nlohmann::json::array({o})}}, "Game", LoadSceneMode::Additive);
            return loaded.ok() ? loaded.value : nullptr;
        }
    return nullptr;
}

} // namespace

int RunMapView(const MapViewOptions& options) {
    const MissionMap* map = FindMissionMap(options.level);
    if (!map) {
        fmt::print(stderr, "kestrel map-view: no map has level index {}\n", options.level);
        return 1;
    }
    TypeRegistry types;
    RegisterGameTypes(types);
    World world(types, WorldOptions{1, options.dataDir});
    AddGameServices(world, {});
    auto loaded = world.LoadSceneNow(map->scene, LoadSceneMode::Additive);
    if (!loaded.ok()) {
        for (const DataError& e : loaded.errors) fmt::print(stderr, "{}\n", e.ToString());
        fmt::print(stderr, "kestrel map-view: map {} (\"{}\") cannot be built\n", options.level, map->scene);
        return 1;
    }
    const Scene* startRoom = LoadStartRoom(world, options.dataDir);
    // One frame: the patrol groups link their nodes when they start.
    world.Frame(world.time().fixedDeltaTime());
    PlanPicture picture = DrawMapPlan(ReadMapPlan(world, *loaded.value, startRoom));
    std::string error;
    if (!WritePng(options.out, picture.image, &error)) {
        fmt::print(stderr, "kestrel map-view: {}: {}\n", options.out, error);
        return 1;
    }
    fmt::print("{} (map {}): plan written to {} ({} x {} pixels)\n", map->scene, options.level, options.out,
               picture.image.width, picture.image.height);
    // Where plan points land, so a position read off the picture can be put back in the map file.
    fmt::print("scale: {:.3f} pixels a metre; plan point (0, 0) at pixel ({:.1f}, {:.1f}); x east to the right, z north up\n",
               picture.pixelsPerMetre, picture.origin.x, picture.origin.y);
    for (size_t i = 1; i < picture.storeyOffsets.size(); ++i)
        fmt::print("storey {}: its plan {:.1f} pixels right of the ground's\n", i + 1, picture.storeyOffsets[i]);
    return 0;
}

} // namespace kestrel
