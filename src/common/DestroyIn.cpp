#include "common/DestroyIn.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "common/PeerAuthority.h"
#include "common/SimplePool.h"

namespace kestrel {

void DestroyIn::Reflect(TypeInfo<DestroyIn>& t) {
    t.field("Timer_", &DestroyIn::Timer_).doc("seconds of life");
    t.field("DeactivateInstead", &DestroyIn::DeactivateInstead).doc("back to the pool instead of destroyed");
    t.invokable("DestroyNow", &DestroyIn::DestroyNow);
}

void DestroyIn::OnEnable() {
    pv = GetComponent<net::NetworkView>();
    sound = GetComponent<AudioSource>();
    if (AudioSource* s = sound.get()) {
        // The shrink below leaves the source silent; a pooled object's next life starts from the
        // scene's radius again, not from where the last one ended.
        if (sceneMaxDistance_ < 0.0f) sceneMaxDistance_ = s->settings.maxDistance;
        s->settings.maxDistance = sceneMaxDistance_;
        x = sceneMaxDistance_;
    }
    left_ = Timer_;
    done_ = false;
}

void DestroyIn::Update() {
    left_ -= world().time().deltaTime();
    if (!done_ && left_ <= 0.0f) {
        // Once: a networked copy on a peer that does not own it waits for the owner's removal.
        done_ = true;
        DestroyNow();
        return;
    }
    AudioSource* s = sound.get();
    if (!s || Timer_ <= 0.0f) return;
    s->settings.maxDistance = std::max(0.0f, s->settings.maxDistance - world().time().deltaTime() * x / Timer_);
}

void DestroyIn::DestroyNow() {
    net::NetworkView* view = pv.get();
    if (!view) {
        if (DeactivateInstead)
            SimplePool::Takeobj(gameObject());
        else
            world().Destroy(&gameObject());
        return;
    }
    if (view->IsMine()) NetworkDestroy(gameObject());
}

} // namespace kestrel
