#pragma once
// Marks a level object placed in the map scene (hostile, trap, intelligence bag) that the host may
// remove at mission start; the removal reaches every peer through the scene's NetObjectManager.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class NetObjectDestroy final : public Component {
public:
    /// Destroys this object on every peer.
    void DestroyObjectNow();
    /// Deactivates this object on every peer.
    void Deactivate();

    static void Reflect(TypeInfo<NetObjectDestroy>& t);
};

} // namespace kestrel
