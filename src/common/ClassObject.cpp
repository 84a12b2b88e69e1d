/*
 * Registers an operator class's name, health, gadget kit and price with reflection. The name
 * strings are separate from the members: renaming a member leaves its string as it was, and a new
 * member stays unregistered until it gets a line here.
 */
#include "common/ClassObject.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void ClassObject::Reflect(TypeInfo<ClassObject>& t) {
    t.field("Class_Name", &ClassObject::Class_Name);
    t.field("Health", &ClassObject::Health);
    t.field("Grenade_Amount", &ClassObject::Grenade_Amount);
    t.field("Flashbang_Amount", &ClassObject::Flashbang_Amount);
    t.field("EMP_Amount", &ClassObject::EMP_Amount);
    t.field("Drone_Amount", &ClassObject::Drone_Amount);
    t.field("Minicam_Amount", &ClassObject::Minicam_Amount);
    t.field("BreachCharge_Amount", &ClassObject::BreachCharge_Amount);
    t.field("WallBreachCharge_Amount", &ClassObject::WallBreachCharge_Amount);
    t.field("AdrenalineHealth_Amount", &ClassObject::AdrenalineHealth_Amount);
    t.field("RiotShieldHP", &ClassObject::RiotShieldHP).doc("above 0: the kit has a shield");
    t.field("ThermalVisionAmount", &ClassObject::ThermalVisionAmount);
    t.field("AmmoBagAmount", &ClassObject::AmmoBagAmount);
    t.field("GasGrenade_Amount", &ClassObject::GasGrenade_Amount).doc("tear gas");
    // Text, because the last character carries the currency: "250G" is 250 gold, "250M" 250 money.
    t.field("cost", &ClassObject::cost).doc("digits then M or G");
}

} // namespace kestrel
