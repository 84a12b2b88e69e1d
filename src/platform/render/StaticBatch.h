#pragma once
// Static batching: objects that never move are merged, per material and layer, into a few large
// meshes so a whole greybox map costs a handful of draw calls. Merging is spatially split into
// cells so the merged meshes can still be frustum culled.
#include <span>
#include <vector>

#include "platform/render/Handles.h"
#include "platform/render/MeshData.h"

namespace kestrel {

struct BatchSource {
    const MeshData* mesh = nullptr;
    Matrix4 world;
    MaterialHandle material;
    uint32_t layer = 0;
    bool castShadows = true;
};

struct StaticBatch {
    MeshData mesh; ///< world space
    MaterialHandle material;
    uint32_t layer = 0;
    bool castShadows = true;
    Bounds bounds;                 ///< world space
    std::vector<uint32_t> sources; ///< indices into the input, in input order
};

/// Merges `sources` into batches of at most `maxVertices` vertices each. Sources whose centres share a
/// cell of `cellSize` metres (0: one cell) and the same material, layer and shadow flag end up
/// together. Output order is stable: by first source index.
std::vector<StaticBatch> BuildStaticBatches(std::span<const BatchSource> sources, float cellSize = 24.0f,
                                            size_t maxVertices = 1u << 20);

} // namespace kestrel
