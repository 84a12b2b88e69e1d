#pragma once
// A gun as the shop sells it: its name, its picture and its price. The shop's list is indexed by gun
// index, the same index the operator's weapon holder and the stored loadout use.
#include <string>

namespace kestrel {

template <class T> class TypeInfo;

struct GunObject {
    std::string Gun_Name;
    /// Sprite name of the shop picture.
    std::string GunImage;
    /// Price: decimal digits followed by "M" (money) or "G" (gold).
    std::string cost;

    static void Reflect(TypeInfo<GunObject>& t);
};

} // namespace kestrel
