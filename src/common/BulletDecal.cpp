#include "common/BulletDecal.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void BulletDecal::Reflect(TypeInfo<BulletDecal>& t) {
    t.field("size", &BulletDecal::size, 0.08f).doc("edge length, metres");
    t.field("color", &BulletDecal::color, Color{0.08f, 0.08f, 0.08f, 1.0f});
}

} // namespace kestrel
