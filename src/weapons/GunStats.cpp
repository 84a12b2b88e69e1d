/*
 * Exposes the teammate's gun record by field name, so that each value can be set per gun. The
 * numeric and flag defaults given here repeat the member initialisers in the header, and the two
 * must be changed together.
 */
#include "weapons/GunStats.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void GunStats::Reflect(TypeInfo<GunStats>& t) {
    t.field("initialShootTimer", &GunStats::initialShootTimer, 0.5f).doc("seconds before the first burst");
    // With the defaults of 2 and 4 a burst has 2 or 3 rounds, so max must stay above min.
    t.field("bulletPerburst_Max", &GunStats::bulletPerburst_Max, 4).doc("exclusive");
    t.field("bulletPerburst_Min", &GunStats::bulletPerburst_Min, 2).doc("inclusive");
    t.field("timeBetweenShots", &GunStats::timeBetweenShots, 0.1f).doc("seconds between rounds of a burst");
    t.field("timeBetweenBursts", &GunStats::timeBetweenBursts, 0.6f).doc("base seconds between bursts");
    t.field("gunAccuracy", &GunStats::gunAccuracy, 2.0f).doc("largest muzzle error per axis, degrees");
    t.field("magSize", &GunStats::magSize, 30);
    t.field("damagePerBullet", &GunStats::damagePerBullet, 10).doc("a head hit deals twice this");
    t.field("shootSound", &GunStats::shootSound).doc("clip name");
    t.field("reloadClips", &GunStats::reloadClips).doc("clip name");
    t.field("Shotgun", &GunStats::Shotgun, false).doc("one shot sound per burst");
}

} // namespace kestrel
