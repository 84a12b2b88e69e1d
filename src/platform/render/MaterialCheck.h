#pragma once
// Material names in data are plain strings, so a typo ("glow" for "lamp") used to load fine and draw
// the fallback grey. `kestrel check` runs this to name the file and field instead.
#include <filesystem>
#include <vector>

#include "platform/core/LoadContext.h"

namespace kestrel {

/// Every unknown greybox material named by a MeshRenderer or a map's "greybox" block in the scenes,
/// resources and prefabs under `dataRoot`.
std::vector<DataError> CheckMaterialNames(const std::filesystem::path& dataRoot);

} // namespace kestrel
