#pragma once
// Makes the map's merged wall meshes solid: on creation every object below this one that merges its
// child meshes is tagged "Wall", put on the "Wall" layer and given a collider of its merged triangles,
// so shots, hostiles and the operator meet the combined walls as they meet any other wall.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class MeshCombineTag final : public Component {
public:
    void Awake() override;
    static void Reflect(TypeInfo<MeshCombineTag>& t);
};

} // namespace kestrel
