#pragma once
// `kestrel map-view N --out FILE.png`: the plan of map N as the game builds it, for map authors.
#include <filesystem>
#include <string>

namespace kestrel {

struct MapViewOptions {
    std::filesystem::path dataDir;
    int level = 0;       ///< level index, as `play --map`
    std::string out;     ///< PNG to write
};

/// 0 with the file written (and named on standard output); 1 when the map cannot be built (every
/// error named by file and JSON pointer on standard error) or the file cannot be written.
int RunMapView(const MapViewOptions& options);

} // namespace kestrel
