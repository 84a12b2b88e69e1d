#pragma once
// How the AI teammate fires one gun: bursts of rounds with pauses between, a random error on the
// muzzle, and the damage of a round. One record per gun the teammate can carry, in its gun list.
#include <cstdint>
#include <string>

namespace kestrel {

template <class T> class TypeInfo;

struct GunStats {
    /// Seconds before the first burst once a target is acquired.
    float initialShootTimer = 0.5f;
    /// Rounds per burst, drawn from min (inclusive) to max (exclusive).
    int32_t bulletPerburst_Max = 4, bulletPerburst_Min = 2;
    /// Seconds between rounds of a burst.
    float timeBetweenShots = 0.1f;
    /// Base seconds of the pause after a burst; longer at range.
    float timeBetweenBursts = 0.6f;
    /// Largest random error added to each of the muzzle's Euler angles, degrees.
    float gunAccuracy = 2.0f;
    int32_t magSize = 30;
    /// Damage of a body hit; a head hit deals twice this.
    int32_t damagePerBullet = 10;
    /// Clip names.
    std::string shootSound, reloadClips;
    /// Plays its shot sound once per burst rather than once per round.
    bool Shotgun = false;

    static void Reflect(TypeInfo<GunStats>& t);
};

} // namespace kestrel
