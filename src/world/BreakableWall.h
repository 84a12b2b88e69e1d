#pragma once
// A wall or pane that breaks when blasted (and, for glass, when shot). Breaking hides the intact part,
// whose collider stays for 0.2 s more, brings out the pre-made fragments, and removes the whole wall
// 2 s later. Glass shatters aloud: its audio source plays and hostiles within 10 m turn to the noise
// (through the radius effects on the same object). Each peer breaks its own copy; nothing about a
// wall crosses the network.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class BreakableWall final : public Component {
public:
    /// A glass pane: shots and bullets break it.
    bool IsGlass = false;
    /// The intact wall; this object when unset.
    Ref<GameObject> mainpart;
    /// Fragment objects, inactive until the wall breaks.
    std::vector<Ref<GameObject>> parts;
    bool Fragmented = false;
    /// Metres within which hostiles hear glass break.
    static constexpr float kGlassAlert = 10.0f;

    void FragmentNow();
    /// The intact wall object.
    GameObject& Intact() { return mainpart ? *mainpart.get() : gameObject(); }
    void DestroyMainpart();
    void DestroyParent();

    static void Reflect(TypeInfo<BreakableWall>& t);
};

} // namespace kestrel
