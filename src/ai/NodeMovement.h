#pragma once
// One patrol node of the hostiles' graph. Links are made once by the group above it.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class NodeMovement final : public Component {
public:
    /// Nodes a hostile may walk to from here (this one included unless excluded); set by the group.
    std::vector<Ref<NodeMovement>> nodesCanGoTo;
    /// Never linked from this node.
    std::vector<Ref<NodeMovement>> excludeNodes;
    /// Occupancy is ignored: any number of hostiles may head here.
    bool CannotBeOccupied = false;
    /// A hostile holds the node.
    bool NodeOccupied = false;
    /// The hostile that last took the node.
    Ref<GameObject> occpuant;
    /// The editor marker (mesh object), hidden on creation.
    Ref<GameObject> rend;

    /// Taken by a hostile for path choice: occupied and occupancy counts.
    bool IsTaken() const { return NodeOccupied && !CannotBeOccupied; }
    /// Deactivates the node's object.
    void Finish();

    void Awake() override;
    static void Reflect(TypeInfo<NodeMovement>& t);
};

} // namespace kestrel
