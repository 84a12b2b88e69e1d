#pragma once
// Stand-in for a player's networked avatar (`PlayerGFX`): only the link to the operator behind it,
// which a bullet on the avatar's riot shield calls.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class OperatorStandIn;
template <class T> class TypeInfo;

class AvatarStandIn final : public Component {
public:
    /// The operator this avatar shows.
    Ref<OperatorStandIn> player;

    static void Reflect(TypeInfo<AvatarStandIn>& t);
};

} // namespace kestrel
