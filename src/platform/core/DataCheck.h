#pragma once
#include <filesystem>
#include <vector>

#include "platform/core/LoadContext.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

struct DataCheckReport {
    size_t files = 0;
    std::vector<DataError> errors;
};

/// Validates every JSON file under `path` (a data folder, a folder inside one, or one file) by what its
/// folder holds: scenes/ (objects, or the scene list), resources/ and prefabs/ (prefabs), tables/
/// ({"type": RecordName, "rows": [...]}), config/ (well-formed, and the layer names). Nothing is
/// created in any world and no component code runs.
DataCheckReport CheckData(const std::filesystem::path& path, const TypeRegistry& types);

/// The data folder that holds `path`: the nearest of it and its parents with scenes/, resources/,
/// prefabs/, tables/ or config/ inside. Empty when there is none.
std::filesystem::path FindDataRootOf(const std::filesystem::path& path);

} // namespace kestrel
