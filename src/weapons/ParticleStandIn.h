#pragma once
// Stand-in for a particle system (muzzle flashes, sparks, debris) until the renderer's particles are
// committed: plain data the renderer can draw later, plus a count of bursts started.
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace kestrel {

template <class T> class TypeInfo;

class ParticleStandIn final : public Component {
public:
    /// Particles per burst.
    int32_t count = 12;
    /// Seconds each particle lives.
    float lifetime = 0.3f;
    /// Metres per second.
    float speed = 2.0f;
    Color color{1.0f, 0.85f, 0.5f, 1.0f};
    int32_t plays = 0;

    void Play() { ++plays; }

    static void Reflect(TypeInfo<ParticleStandIn>& t);
};

} // namespace kestrel
