#pragma once
// Links the patrol nodes beneath it into a visibility graph, once, before any hostile patrols.
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"

namespace kestrel {

class MissionHub;
template <class T> class TypeInfo;

class NodeMovementGroup final : public Component {
public:
    /// Layers that break a link between two nodes (doors, walls, floors, glass).
    LayerMask doorwallfloorglass;
    Ref<MissionHub> m;

    /// Fills every node's `nodesCanGoTo`; one line cast per ordered pair of nodes.
    void Link();

    void Start() override;
    static void Reflect(TypeInfo<NodeMovementGroup>& t);

private:
    bool linked_ = false;
};

} // namespace kestrel
