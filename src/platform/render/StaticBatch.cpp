/*
 * Merges static meshes in a single pass over the sources. Each usable source is reduced to a key
 * of material, layer, shadow flag and grid cell, then appended in world space to the batch open
 * for that key. Batches are only ever added at the end of the output, which keeps the result in
 * order of first source.
 */
#include "platform/render/StaticBatch.h"

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/CameraMath.h"

namespace kestrel {

std::vector<StaticBatch> BuildStaticBatches(std::span<const BatchSource> sources, float cellSize, size_t maxVertices) {
    using Key = std::tuple<uint64_t, uint32_t, bool, int, int, int>;
    // Holds indices, not pointers, because growing `out` moves its batches.
    std::map<Key, size_t> open; // key -> batch being filled
    std::vector<StaticBatch> out;
    for (uint32_t i = 0; i < sources.size(); ++i) {
        const BatchSource& s = sources[i];
        if (!s.mesh || s.mesh->Empty() || !s.material.valid()) continue;
        Bounds b = TransformBounds(s.mesh->ComputeBounds(), s.world);
        int cx = 0, cy = 0, cz = 0;
        if (cellSize > 0.0f) {
            // Floor, not a plain cast, keeps cells equal around zero: with cell size 24, x = 30
            // gives 1 and x = -1 gives -1, where truncation would give 0.
            cx = int(std::floor(b.center.x / cellSize));
            cy = int(std::floor(b.center.y / cellSize));
            cz = int(std::floor(b.center.z / cellSize));
        }
        Key key{s.material.key(), s.layer, s.castShadows, cx, cy, cz};
        auto it = open.find(key);
        // With a limit of 100, a batch of 80 still takes 20 more vertices, but 30 closes it.
        if (it != open.end() && out[it->second].mesh.VertexCount() + s.mesh->VertexCount() > maxVertices) {
            open.erase(it); // full: later sources of this key start a fresh batch
            it = open.end();
        }
        if (it == open.end()) {
            StaticBatch batch;
            batch.material = s.material;
            batch.layer = s.layer;
            batch.castShadows = s.castShadows;
            batch.bounds = b;
            out.push_back(std::move(batch));
            it = open.emplace(key, out.size() - 1).first;
        }
        StaticBatch& batch = out[it->second];
        batch.mesh.Append(*s.mesh, s.world);
        batch.bounds.Encapsulate(b.min());
        batch.bounds.Encapsulate(b.max());
        batch.sources.push_back(i);
    }
    return out;
}

} // namespace kestrel
