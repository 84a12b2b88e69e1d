/*
 * Turns a frame's draw list into index lists for one camera, and sorts the cameras themselves.
 * Items pass the layer mask, the frustum test and the material lookup, then split into opaque and
 * transparent. Opaque items are sorted into runs of equal material and mesh before the runs are
 * ordered, while transparent ones are ordered singly. The frame is only read; the results are
 * indices into it.
 */
#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <numeric>

namespace kestrel {

void BuildCameraQueue(const RenderFrame& frame, const CameraView& camera, const Matrix4& viewProjection,
                      const MaterialLookup& materials, CameraQueue& out) {
    out.opaque.clear();
    out.transparent.clear();
    out.culled = 0;
    const Frustum frustum = Frustum::FromViewProjection(viewProjection);
    struct Keyed {
        uint64_t a, b;
        float distance;
        uint32_t index;
    };
    std::vector<Keyed> opaque, transparent;
    opaque.reserve(frame.draws.size());
    for (uint32_t i = 0; i < frame.draws.size(); ++i) {
        const DrawItem& d = frame.draws[i];
        if (!LayerVisible(camera.desc.cullingMask, d.layer)) continue;
        // Both centre and extents must be zero to skip the frustum test; a zero-size box elsewhere
        // is still tested.
        const bool boundless = d.bounds.extents == Vec3::Zero() && d.bounds.center == Vec3::Zero();
        if (!boundless && !frustum.Intersects(d.bounds)) {
            ++out.culled;
            continue;
        }
        const MaterialDesc* m = materials(d.material);
        // A null lookup drops the item without adding to the culled count.
        if (!m) continue;
        const float dist = (d.bounds.center - camera.position).SqrMagnitude();
        // The offset lets negative queues keep their order once unsigned: -1 becomes 1073741823,
        // just below 0 at 1073741824. The opaque key puts this in the high 32 bits, so queue
        // outranks material.
        const uint64_t queue = uint64_t(uint32_t(m->renderQueue + (1 << 30)));
        if (m->blend == BlendMode::Opaque)
            opaque.push_back({(queue << 32) | d.material.index, d.mesh.key(), dist, i});
        else
            transparent.push_back({queue, 0, dist, i});
    }
    // Runs of one material and mesh become one instanced call. Inside a run, and between runs, the
    // nearest goes first so the depth test rejects hidden fragments before they are shaded. Stable
    // sorts keep the result independent of sort internals.
    std::stable_sort(opaque.begin(), opaque.end(), [](const Keyed& x, const Keyed& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.distance < y.distance;
    });
    struct Run {
        size_t begin, end;
        uint64_t queue;
        float nearest;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i + 1;
        while (j < opaque.size() && opaque[j].a == opaque[i].a && opaque[j].b == opaque[i].b) ++j;
        // The sort above put the nearest item first in its run, so that item's squared distance
        // stands for the whole run.
        runs.push_back({i, j, opaque[i].a >> 32, opaque[i].distance});
        i = j;
    }
    // Whole runs move here, so batching survives: in one queue, a run whose nearest squared
    // distance is 4 goes before one at 9.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) {
        return x.queue != y.queue ? x.queue < y.queue : x.nearest < y.nearest;
    });
    // Blending depends on what is already drawn behind, so within a queue the farthest item goes
    // first.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Keyed& x, const Keyed& y) {
        return x.a != y.a ? x.a < y.a : x.distance > y.distance;
    });
    for (const Run& r : runs)
        for (size_t i = r.begin; i < r.end; ++i) out.opaque.push_back(opaque[i].index);
    for (const Keyed& k : transparent) out.transparent.push_back(k.index);
}

// Sorts indices, not the cameras, so the results still address frame.cameras.
std::vector<uint32_t> CameraOrder(const RenderFrame& frame) {
    std::vector<uint32_t> order(frame.cameras.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return frame.cameras[a].desc.depth < frame.cameras[b].desc.depth; });
    return order;
}

} // namespace kestrel
