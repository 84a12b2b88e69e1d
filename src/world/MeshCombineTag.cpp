/*
 * Walks the whole hierarchy below the tag once, at Awake, and makes each object with a
 * MeshCombiner a solid wall.
 */
#include "world/MeshCombineTag.h"

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/MeshCombiner.h"
#include "platform/physics/MeshCollider.h"

namespace kestrel {

void MeshCombineTag::Reflect(TypeInfo<MeshCombineTag>& t) { (void)t; }

namespace {
void MakeSolid(int wallLayer, Transform& t) {
    GameObject& go = t.gameObject();
    if (MeshCombiner* combiner = go.GetComponent<MeshCombiner>()) {
        go.tag = "Wall";
        // A negative index leaves the object on its own layer; it still gets the tag and the
        // collider.
        if (wallLayer >= 0) go.SetLayer(wallLayer);
        // An object that already has a mesh collider keeps it, and a null merge adds none.
        if (std::shared_ptr<const MeshData> merged = combiner->CombinedMesh(); merged && !go.GetComponent<MeshCollider>()) {
            auto triangles = std::make_shared<physics::MeshData>();
            triangles->vertices = merged->positions;
            triangles->indices = merged->indices;
            go.AddComponent<MeshCollider>()->mesh = std::move(triangles);
        }
    }
    // Descends whether or not this object merged anything, so nested combiners are reached.
    for (Transform* child : t.children()) MakeSolid(wallLayer, *child);
}
} // namespace

void MeshCombineTag::Awake() {
    // The map's layer table names the walls' layer; what number it has is the table's business.
    const int wallLayer = world().layers().IndexOf("Wall");
    for (Transform* child : transform().children()) MakeSolid(wallLayer, *child);
}

} // namespace kestrel
