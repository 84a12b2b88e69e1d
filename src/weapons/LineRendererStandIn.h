#pragma once
// Stand-in for a line renderer until the renderer's is committed: the points of the line, world metres.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class LineRendererStandIn final : public Component {
public:
    std::vector<Vec3> positions{Vec3{}, Vec3{}};

    void SetPosition(int32_t index, const Vec3& p) {
        if (index < 0) return;
        if (static_cast<size_t>(index) >= positions.size()) positions.resize(static_cast<size_t>(index) + 1);
        positions[static_cast<size_t>(index)] = p;
    }

    static void Reflect(TypeInfo<LineRendererStandIn>& t);
};

} // namespace kestrel
