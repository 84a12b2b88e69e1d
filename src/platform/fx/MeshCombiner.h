#pragma once
// Marks an object whose child meshes are merged into one (the map's combined walls). With
// `combineOnAwake` it merges them itself: one MeshRenderer on this object draws them all and the
// children's renderers switch off. Game code finds combined walls through this component and takes
// their merged triangles for colliders.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/MeshData.h"

namespace kestrel {

template <class T> class TypeInfo;

class MeshCombiner final : public Component {
public:
    bool combineOnAwake = false;

    void Awake() override;
    /// Merges the MeshRenderers below this object (itself excluded) into this object's space,
    /// grouped under the first one's material. Idempotent.
    void Combine();
    bool combined() const { return combined_ != nullptr; }
    /// The merged triangles in this object's space (merged on demand).
    std::shared_ptr<const MeshData> CombinedMesh();
    static void Reflect(TypeInfo<MeshCombiner>& t);

private:
    std::shared_ptr<const MeshData> Merge(bool disableSources);
    std::shared_ptr<const MeshData> combined_;
};

} // namespace kestrel
