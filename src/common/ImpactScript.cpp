/*
 * Runs the life of one impact mark: OnEnable restarts the countdown and plays a random sound,
 * Update counts down, and DespawnTimer pools or destroys the object. Prewarm belongs before the
 * first showing, as it only readies the source's string.
 */
#include "common/ImpactScript.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "common/SimplePool.h"

namespace kestrel {

void ImpactScript::Reflect(TypeInfo<ImpactScript>& t) {
    t.field("despawnTimer", &ImpactScript::despawnTimer).doc("seconds the mark stays");
    t.field("deactivateInstead", &ImpactScript::deactivateInstead)
        .doc("back to the pool instead of destroyed");
    t.field("impactSounds", &ImpactScript::impactSounds).doc("clip names, one picked per impact");
    t.field("audioSource", &ImpactScript::audioSource);
    t.invokable("DespawnTimer", &ImpactScript::DespawnTimer);
    t.invokable("Prewarm", &ImpactScript::Prewarm);
}

void ImpactScript::Prewarm() {
    // Reserving for each name in turn leaves room for the longest, because reserve does not shrink
    // a string.
    if (AudioSource* source = audioSource.get())
        for (const std::string& name : impactSounds) source->clip.reserve(name.size());
}

void ImpactScript::OnEnable() {
    // Set before the early return, so a mark without sounds still expires, and a reused one gets
    // its full time again.
    left_ = despawnTimer;
    if (impactSounds.empty()) return;
    const int pick = world().random().Range(0, static_cast<int>(impactSounds.size()));
    if (AudioSource* source = audioSource.get()) {
        source->clip = impactSounds[static_cast<size_t>(pick)];
        source->Play();
    }
}

void ImpactScript::Update() {
    left_ -= world().time().deltaTime();
    if (left_ <= 0.0f) {
        left_ = despawnTimer; // a mark that is destroyed rather than pooled is not ended twice
        DespawnTimer();
    }
}

void ImpactScript::DespawnTimer() {
    if (deactivateInstead)
        SimplePool::Takeobj(gameObject());
    else
        world().Destroy(&gameObject());
}

} // namespace kestrel
