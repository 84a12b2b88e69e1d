#pragma once
// The world's tweens: one Tweener stepped after each frame's Update on scaled (or unscaled) time.
#include "platform/core/Service.h"
#include "platform/fx/Tween.h"

namespace kestrel {

class Component;
class World;

class Tweens final : public Service {
public:
    Tweener tweener;

    /// The world's tween service, added on first use.
    static Tweens& Of(World& world);
    /// A value tween that stops by itself when `owner` is destroyed or disabled.
    Tweener::Id Value(Component& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                      Ease ease = Ease::Linear);
    bool Cancel(Tweener::Id id, bool complete = false) { return tweener.Cancel(id, complete); }

    void OnAfterUpdate(World& world) override;
};

} // namespace kestrel
