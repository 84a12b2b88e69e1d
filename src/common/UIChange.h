#pragma once
// Swaps one interface panel for another; bound to a button by method name.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class UIChange final : public Component {
public:
    Ref<GameObject> OldUI;
    Ref<GameObject> NewUI;

    static void Reflect(TypeInfo<UIChange>& t);

    /// Hides `OldUI` and shows `NewUI`.
    void UIchange();
};

} // namespace kestrel
