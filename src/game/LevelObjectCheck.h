#pragma once
// Placement checks of the map's networked level objects that a scene's own loading cannot see: every
// trap, barbed wire and security camera placed from its prefab carries a network view id of its own,
// no two objects of a scene share an id, and a scene with a LevelHolder lists each of its traps in
// `Traps`, so the mission can thin and remove them on every peer alike.
#include <filesystem>
#include <vector>

#include "platform/core/LoadContext.h"

namespace kestrel {

/// Errors of every scene under `dataRoot`/scenes, each naming the file and the JSON pointer.
std::vector<DataError> CheckLevelObjects(const std::filesystem::path& dataRoot);

} // namespace kestrel
