#pragma once
#include <cstdint>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace kestrel {

/// The world's one seeded source (xoshiro128**), identical on every machine for the same seed.
class Random {
public:
    explicit Random(uint64_t seed = 1) { SetSeed(seed); }
    void SetSeed(uint64_t seed);

    uint32_t NextU32();
    /// Integer in [min, max): the upper bound is excluded. Returns min when the range is empty.
    int Range(int min, int max);
    /// Float in [min, max]: both bounds included.
    float Range(float min, float max);
    /// Float in [0, 1], both included.
    float value();
    Vec3 insideUnitSphere();
    Vec2 insideUnitCircle();

private:
    uint32_t s_[4];
};

} // namespace kestrel
