/*
 * Registers the shop record's three text fields by name; the price is passed on as plain text.
 */
#include "common/GunObject.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void GunObject::Reflect(TypeInfo<GunObject>& t) {
    t.field("Gun_Name", &GunObject::Gun_Name);
    t.field("GunImage", &GunObject::GunImage).doc("sprite name");
    t.field("cost", &GunObject::cost).doc("digits then M (money) or G (gold)");
}

} // namespace kestrel
