/*
 * Registers a teammate's record with reflection and turns a gadget and its amount into the text
 * the menu shows.
 */
#include "common/AllyStats.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void AllyStats::Reflect(TypeInfo<AllyStats>& t) {
    t.field("Name", &AllyStats::Name);
    t.field("Gadget1", &AllyStats::Gadget1);
    t.field("Gadget2", &AllyStats::Gadget2);
    t.field("gadgetAmount1", &AllyStats::gadgetAmount1);
    t.field("gadgetAmount2", &AllyStats::gadgetAmount2);
    t.field("GunIndex", &AllyStats::GunIndex).doc("gun index in the shop's list");
    t.field("Type", &AllyStats::Type).doc("a short description");
    t.field("GunName", &AllyStats::GunName);
    t.field("Money", &AllyStats::Money).doc("digits then M or G");
}

std::string AllyGadgetLabel(AllyStats::Gadgets gadget, int32_t amount) {
    // The amount is printed as given, so Grenade with 0 reads "Grenades x0".
    const std::string n = std::to_string(amount);
    switch (gadget) {
    case AllyStats::Gadgets::Grenade: return "Grenades x" + n;
    case AllyStats::Gadgets::Flash: return "Flashbang x" + n;
    case AllyStats::Gadgets::Breach: return "Breach Charge x" + n;
    // The shield is not counted, so the amount is ignored: 3 still gives "Riot Shield".
    case AllyStats::Gadgets::Shield: return "Riot Shield";
    case AllyStats::Gadgets::Ammo: return "Ammo Bag x" + n;
    case AllyStats::Gadgets::EMP: return "EMP x" + n;
    case AllyStats::Gadgets::Gas: return "Tear Gas x" + n;
    }
    // Reached only by a value outside 0 to 6, such as one cast from a bad number.
    return {};
}

} // namespace kestrel
