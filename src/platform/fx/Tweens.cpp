/*
 * Starts value tweens that end with the component they belong to, and steps them with the world's
 * scaled and unscaled frame times.
 */
#include "platform/fx/Tweens.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace kestrel {

Tweens& Tweens::Of(World& world) {
    if (Tweens* t = world.GetService<Tweens>()) return *t;
    return world.AddService<Tweens>();
}

Tweener::Id Tweens::Value(Component& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                          Ease ease) {
    TweenDesc d;
    d.from = from;
    d.to = to;
    d.duration = seconds;
    d.ease = ease;
    d.onUpdate = std::move(onUpdate);
    Ref<Component> ref(&owner);
    // Holds a Ref, not the bare reference, because the tween may outlast its owner. A null Ref, a
    // pending destroy of component or object, or a disabled owner makes it false.
    d.alive = [ref] {
        Component* c = ref.get();
        return c && !c->destroyPending() && !c->gameObject().destroyPending() && c->isActiveAndEnabled();
    };
    return tweener.Start(std::move(d));
}

void Tweens::OnAfterUpdate(World& world) { tweener.Update(world.time().deltaTime(), world.time().unscaledDeltaTime()); }

} // namespace kestrel
