#pragma once
// An on-screen teammate command button: pressing it gives the local operator's command `index`
// (0 move, 1 watch, 2 follow, 3 gadget 1, 4 gadget 2, 5 stop), or opens and closes the buttons
// with -1. The operator is spawned after the scene's buttons exist, so the button finds it through
// the mission hub when pressed and calls it by name.
#include <cstdint>

#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class CommandButton final : public Component {
public:
    int32_t index = 0;

    void Press();

    static void Reflect(TypeInfo<CommandButton>& t);
};

} // namespace kestrel
