/*
 * Plays a curtain's opening once its detection volume reports an obstruction; open_ is set before
 * the animator is looked up, so a missing animator still counts as opened.
 */
#include "world/Curtain.h"

#include "common/DetectObstruction.h"
#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void Curtain::Reflect(TypeInfo<Curtain>& t) {
    t.field("detectPlayer", &Curtain::detectPlayer);
    t.field("anim", &Curtain::anim);
    t.field("open_", &Curtain::open_);
}

void Curtain::Update() {
    if (open_) return;
    const DetectObstruction* volume = detectPlayer.get();
    if (!volume || !volume->Obstruction) return;
    open_ = true;
    if (Animator* a = anim.get()) a->Play("Open", 0, 0.01f);
}

} // namespace kestrel
