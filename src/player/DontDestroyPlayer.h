#pragma once
// Marks an object of a player that outlives the mission scene; the menu removes every object that
// carries it when it starts.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class DontDestroyPlayer final : public Component {
public:
    static void Reflect(TypeInfo<DontDestroyPlayer>& t);
};

} // namespace kestrel
