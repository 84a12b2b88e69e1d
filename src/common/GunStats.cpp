/*
 * Registers the teammate's per-gun firing figures by name, with notes on units and on which bounds
 * are inclusive.
 */
#include "common/GunStats.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void GunStats::Reflect(TypeInfo<GunStats>& t) {
    t.field("initialShootTimer", &GunStats::initialShootTimer).doc("seconds before the first burst");
    // With the defaults, 2 up to but excluding 4, a burst has 2 or 3 rounds; a fixed count n needs
    // min n and max n + 1.
    t.field("bulletPerburst_Max", &GunStats::bulletPerburst_Max).doc("exclusive");
    t.field("bulletPerburst_Min", &GunStats::bulletPerburst_Min).doc("inclusive");
    t.field("timeBetweenShots", &GunStats::timeBetweenShots).doc("seconds between rounds of a burst");
    t.field("timeBetweenBursts", &GunStats::timeBetweenBursts).doc("base seconds between bursts");
    t.field("gunAccuracy", &GunStats::gunAccuracy).doc("largest muzzle error per axis, degrees");
    t.field("magSize", &GunStats::magSize);
    // The default of 10 therefore means 20 for a head hit.
    t.field("damagePerBullet", &GunStats::damagePerBullet).doc("a head hit deals twice this");
    t.field("shootSound", &GunStats::shootSound).doc("clip name");
    t.field("reloadClips", &GunStats::reloadClips).doc("clip name");
    t.field("Shotgun", &GunStats::Shotgun).doc("one shot sound per burst");
}

} // namespace kestrel
