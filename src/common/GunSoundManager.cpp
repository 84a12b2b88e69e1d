#include "common/GunSoundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "common/SimplePool.h"

namespace kestrel {

namespace {
/// The sound index whose shot carries only a short way (the suppressed gun).
constexpr int32_t kQuietIndex = 2;
/// Metres that shot is heard.
constexpr float kQuietRange = 20.0f;
} // namespace

void GunSoundManager::Reflect(TypeInfo<GunSoundManager>& t) {
    t.field("AllSounds", &GunSoundManager::AllSounds).doc("clip names by gun sound index");
    t.field("source", &GunSoundManager::source);
    t.field("soundIndex", &GunSoundManager::soundIndex);
    t.invokable("DestroyAfter", &GunSoundManager::DestroyAfter);
    t.invokable("Prewarm", &GunSoundManager::Prewarm);
}

void GunSoundManager::Prewarm() {
    if (AudioSource* s = source.get())
        for (const std::string& name : AllSounds) s->clip.reserve(name.size());
}

void GunSoundManager::Awake() {
    if (AudioSource* s = source.get()) defaultMaxDistance_ = s->settings.maxDistance;
}

void GunSoundManager::OnEnable() {
    left_ = 1.0f;
    AudioSource* s = source.get();
    if (!s || soundIndex < 0 || static_cast<size_t>(soundIndex) >= AllSounds.size()) return;
    // The short range is restored for every other gun: the copy is shared by all guns through the pool.
    if (soundIndex == kQuietIndex)
        s->settings.maxDistance = kQuietRange;
    else if (defaultMaxDistance_ >= 0.0f)
        s->settings.maxDistance = defaultMaxDistance_;
    s->clip = AllSounds[static_cast<size_t>(soundIndex)];
    s->Play();
}

void GunSoundManager::Update() {
    left_ -= world().time().deltaTime();
    if (left_ <= 0.0f) DestroyAfter();
}

void GunSoundManager::DestroyAfter() {
    SimplePool::Takeobj(gameObject());
}

} // namespace kestrel
