#include "common/ClassObject.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void ClassObject::Reflect(TypeInfo<ClassObject>& t) {
    t.field("Class_Name", &ClassObject::Class_Name);
    t.field("Health", &ClassObject::Health, 100);
    t.field("Grenade_Amount", &ClassObject::Grenade_Amount, 0);
    t.field("Flashbang_Amount", &ClassObject::Flashbang_Amount, 0);
    t.field("EMP_Amount", &ClassObject::EMP_Amount, 0);
    t.field("Drone_Amount", &ClassObject::Drone_Amount, 0);
    t.field("Minicam_Amount", &ClassObject::Minicam_Amount, 0);
    t.field("BreachCharge_Amount", &ClassObject::BreachCharge_Amount, 0);
    t.field("WallBreachCharge_Amount", &ClassObject::WallBreachCharge_Amount, 0);
    t.field("AdrenalineHealth_Amount", &ClassObject::AdrenalineHealth_Amount, 0);
    t.field("RiotShieldHP", &ClassObject::RiotShieldHP, 0).doc("above 0: the kit has a shield");
    t.field("ThermalVisionAmount", &ClassObject::ThermalVisionAmount, 0);
    t.field("AmmoBagAmount", &ClassObject::AmmoBagAmount, 0);
    t.field("GasGrenade_Amount", &ClassObject::GasGrenade_Amount, 0).doc("tear gas");
    t.field("cost", &ClassObject::cost).doc("digits then M or G");
}

} // namespace kestrel
