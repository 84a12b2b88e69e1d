#pragma once
// Stand-in for the operator's own avatar until the avatar issue brings `PlayerGFX`: counts the vault
// and kick animations it is asked for and runs the kick's push locally (the real avatar runs it on
// every peer through a remote call).
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class StandInAvatar final : public Component {
public:
    bool Kicking = false;
    int vaults = 0;
    int kicks = 0;
    /// Door-bang sounds played: one per kick that moved something.
    int doorBangs = 0;

    void Vault() { ++vaults; }
    /// Starts the kick; the push lands 0.25 s later.
    void KickAnim();
    void StopKick() { Kicking = false; }
    /// Throws every kickable body in front away from the avatar.
    void ForceKick();

    static void Reflect(TypeInfo<StandInAvatar>& t);
};

} // namespace kestrel
