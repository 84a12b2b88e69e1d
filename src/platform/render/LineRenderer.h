#pragma once
// A strip of points drawn as a camera-facing ribbon: lasers, ropes, trap wires, tracers.
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;

class LineRenderer final : public RenderComponent {
public:
    std::vector<Vec3> positions;  ///< world points, or local ones when !useWorldSpace
    bool useWorldSpace = true;
    float startWidth = 0.05f, endWidth = 0.05f; ///< metres
    Color startColor = Color::White(), endColor = Color::White();
    bool loop = false;
    bool additive = false;        ///< glowing (lasers) rather than painted

    int positionCount() const { return int(positions.size()); }
    void SetPositionCount(int n) { positions.resize(size_t(std::max(0, n))); }
    /// Out-of-range indices are ignored.
    void SetPosition(int index, const Vec3& p) {
        if (index >= 0 && index < positionCount()) positions[size_t(index)] = p;
    }
    Vec3 GetPosition(int index) const { return index >= 0 && index < positionCount() ? positions[size_t(index)] : Vec3{}; }

    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<LineRenderer>& t);
};

} // namespace kestrel
