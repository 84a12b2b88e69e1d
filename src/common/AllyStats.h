#pragma once
// An AI teammate as the menu sells it and the teammate reads it when it joins a mission: its gun, its
// two gadgets and their amounts, a short description and its price.
#include <cstdint>
#include <string>

#include "platform/core/EnumNames.h"

namespace kestrel {

template <class T> class TypeInfo;

struct AllyStats {
    /// The teammate's gadgets; the numbers are what the data and the teammate's commands use.
    enum class Gadgets : int32_t { Grenade = 0, Flash = 1, Breach = 2, Shield = 3, Ammo = 4, EMP = 5, Gas = 6 };

    std::string Name;
    Gadgets Gadget1 = Gadgets::Grenade;
    Gadgets Gadget2 = Gadgets::Flash;
    int32_t gadgetAmount1 = 0;
    int32_t gadgetAmount2 = 0;
    /// Gun index of the teammate's gun (the shop's gun list).
    int32_t GunIndex = 0;
    /// A short description of how the teammate fights.
    std::string Type;
    std::string GunName;
    /// Price: decimal digits followed by "M" (money) or "G" (gold).
    std::string Money;

    static void Reflect(TypeInfo<AllyStats>& t);
};

/// The menu's label of a teammate gadget: "Grenades x2", "Riot Shield" (no amount); empty for a
/// value outside the enumeration.
std::string AllyGadgetLabel(AllyStats::Gadgets gadget, int32_t amount);

} // namespace kestrel

KESTREL_ENUM(kestrel::AllyStats::Gadgets, {"Grenade", kestrel::AllyStats::Gadgets::Grenade},
             {"Flash", kestrel::AllyStats::Gadgets::Flash}, {"Breach", kestrel::AllyStats::Gadgets::Breach},
             {"Shield", kestrel::AllyStats::Gadgets::Shield}, {"Ammo", kestrel::AllyStats::Gadgets::Ammo},
             {"EMP", kestrel::AllyStats::Gadgets::EMP}, {"Gas", kestrel::AllyStats::Gadgets::Gas})
