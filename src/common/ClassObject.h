#pragma once
// An operator class as the menu sells it and the mission controller loads it: health and a gadget kit.
#include <cstdint>
#include <string>

namespace kestrel {

template <class T> class TypeInfo;

struct ClassObject {
    std::string Class_Name;
    /// Operator health.
    int32_t Health = 100;
    int32_t Grenade_Amount = 0, Flashbang_Amount = 0, EMP_Amount = 0, Drone_Amount = 0, Minicam_Amount = 0,
            BreachCharge_Amount = 0, WallBreachCharge_Amount = 0, AdrenalineHealth_Amount = 0;
    /// Riot-shield hit points; above 0 means the kit has a shield.
    int32_t RiotShieldHP = 0;
    int32_t ThermalVisionAmount = 0, AmmoBagAmount = 0;
    /// Tear-gas grenades.
    int32_t GasGrenade_Amount = 0;
    /// Price: decimal digits followed by "M" (money) or "G" (gold).
    std::string cost;

    static void Reflect(TypeInfo<ClassObject>& t);
};

} // namespace kestrel
