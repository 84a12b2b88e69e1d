/*
 * Bakes the meshes of the renderers below an object into that object's local space and joins them
 * into one mesh. Combine also switches the sources off and shows the result on the object's own
 * renderer, while CombinedMesh can build the same triangles without touching the scene. What
 * Combine made is kept in combined_, which later calls reuse.
 */
#include "platform/fx/MeshCombiner.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/render/MeshRenderer.h"

namespace kestrel {

void MeshCombiner::Reflect(TypeInfo<MeshCombiner>& t) {
    t.field("combineOnAwake", &MeshCombiner::combineOnAwake);
    t.invokable("Combine", &MeshCombiner::Combine);
}

void MeshCombiner::Awake() {
    if (combineOnAwake) Combine();
}

std::shared_ptr<const MeshData> MeshCombiner::Merge(bool disableSources) {
    std::vector<MeshRenderer*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    auto merged = std::make_shared<MeshData>();
    const Matrix4 toLocal = transform().worldToLocalMatrix();
    std::string material;
    for (MeshRenderer* r : renderers) {
        // The search also returns this object's own renderer, which receives the result and so is
        // no source.
        if (&r->gameObject() == &gameObject()) continue;
        std::shared_ptr<const MeshData> m = r->Mesh();
        if (!m) continue;
        merged->Append(*m, toLocal * r->transform().localToWorldMatrix());
        if (material.empty()) material = r->material;
        if (disableSources) r->SetEnabled(false);
    }
    if (disableSources && !merged->Empty()) {
        MeshRenderer* own = GetComponent<MeshRenderer>();
        if (!own) own = gameObject().AddComponent<MeshRenderer>();
        own->material = material.empty() ? own->material : material;
        own->SetMesh(merged);
    }
    return merged;
}

void MeshCombiner::Combine() {
    if (!combined_) combined_ = Merge(true);
}

std::shared_ptr<const MeshData> MeshCombiner::CombinedMesh() {
    // Not stored: combined_ must stay null so that a later Combine still switches the sources off.
    if (!combined_) return Merge(false);
    return combined_;
}

} // namespace kestrel
