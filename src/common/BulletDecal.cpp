/*
 * Registers the decal's edge length and colour with reflection, under their member names.
 */
#include "common/BulletDecal.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void BulletDecal::Reflect(TypeInfo<BulletDecal>& t) {
    t.field("size", &BulletDecal::size).doc("edge length, metres");
    t.field("color", &BulletDecal::color);
}

} // namespace kestrel
