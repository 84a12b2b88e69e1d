#pragma once
// The mark a bullet leaves on a surface: a small square laid flat on the surface along the object's
// forward axis (the impact faces along the surface normal). Plain data for the renderer to draw.
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace kestrel {

template <class T> class TypeInfo;

class BulletDecal final : public Component {
public:
    /// Edge length, metres.
    float size = 0.08f;
    Color color{0.08f, 0.08f, 0.08f, 1.0f};

    static void Reflect(TypeInfo<BulletDecal>& t);
};

} // namespace kestrel
