#pragma once
// Turns a group of props into fixed decoration: with `DisableProps`, every prop below this object
// loses its body and its prop behaviour on creation, so a shelf of stock stays put and costs nothing.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class PropsDisabler final : public Component {
public:
    bool DisableProps = false;
    /// Kept for the maps that set it; the renderer culls every object by its bounds anyway.
    bool FrustumCulling = false;

    void Awake() override;
    static void Reflect(TypeInfo<PropsDisabler>& t);
};

} // namespace kestrel
