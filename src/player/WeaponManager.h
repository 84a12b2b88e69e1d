#pragma once
// The first-person weapon switcher among the operator's children: shows the chosen gun by index
// (primary and secondary guns share one index space) and tells the avatars which gun to show.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Player;
template <class T> class TypeInfo;

class WeaponManager final : public Component {
public:
    /// First-person gun objects, by gun index.
    std::vector<Ref<GameObject>> Weapons;
    bool OnPistol = false;
    /// The operator, found among the parents.
    Ref<Player> p;

    /// Shows gun `index` (a stored index this operator has no gun for shows gun 0) and draws it.
    /// `startingGun` changes nothing; it is kept for the callers that pass it.
    void SetWeapon(int32_t index, bool startingGun);
    /// Between the stored primary and secondary gun.
    void SwitchWeapon();
    /// The gun index in use after the last SetWeapon; -1 before.
    int32_t shownIndex = -1;

    void Awake() override;
    static void Reflect(TypeInfo<WeaponManager>& t);
};

} // namespace kestrel
