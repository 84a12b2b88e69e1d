#pragma once
// What makes a map unplayable although every field of it reads well: an operator spawn inside a wall
// or prop, a hostile or intel bag off the navigation mesh or out of reach of the spawns, a door leaf
// that does not sit in a door opening of its size. The map's greybox is built in a world of its own
// (walls, floors, props; the doors open, the breakable panels gone, as a careful player can make
// them) and its navigation mesh baked from it; the level holder's lists say which objects to test.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/LoadContext.h"

namespace kestrel {

class TypeRegistry;

/// True when the scene describes a map (it carries a LevelHolder).
bool IsMapScene(const nlohmann::json& scene);

/// Errors name `file` and the JSON pointer of the object at fault. `dataRoot` is the data folder the
/// map's prefabs come from.
std::vector<DataError> CheckMapPlayable(const nlohmann::json& scene, const std::string& file,
                                        const std::filesystem::path& dataRoot, const TypeRegistry& types);

/// Every map scene under `dataRoot`/scenes that reads without errors.
std::vector<DataError> CheckMapsPlayable(const std::filesystem::path& dataRoot, const TypeRegistry& types);

} // namespace kestrel
