#pragma once
// The root of a player object. It moves itself under the mission controller's holder of player
// objects, so the players go when the mission scene is left.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class PlayerHolder final : public Component {
public:
    void Start() override;
    static void Reflect(TypeInfo<PlayerHolder>& t);
};

} // namespace kestrel
