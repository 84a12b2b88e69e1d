/*
 * Plays a randomly chosen clip on request and a single proximity sound from the frame update.
 * Awake looks up the audio source and the component declaring "SoundAlert", and both play paths
 * depend on those references. Each reference is checked before use, so an object lacking one still
 * does the rest.
 */
#include "common/SoundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "common/ReflectedCalls.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace kestrel {

namespace {
/// Metres at which the proximity sound plays.
constexpr float kNearDistance = 4.0f;
} // namespace

void SoundManager::Reflect(TypeInfo<SoundManager>& t) {
    t.field("clips", &SoundManager::clips).doc("clip names to pick from");
    t.field("soundRange", &SoundManager::soundRange).doc("metres of the alert of each sound");
    t.field("PlayNearPlayer", &SoundManager::PlayNearPlayer)
        .doc("play once when the operator comes within 4 m");
    t.field("player", &SoundManager::player);
    t.invokable("PlaySound", &SoundManager::PlaySound);
}

void SoundManager::Awake() {
    aud = GetComponent<AudioSource>();
    soundcam = FindDeclaring(gameObject(), "SoundAlert");
}

void SoundManager::PlaySound() {
    AudioSource* source = aud.get();
    if (source && !clips.empty()) {
        source->clip = clips[static_cast<size_t>(world().random().Range(0, static_cast<int>(clips.size())))];
        source->Play();
    }
    // Outside the clip check, so the alert goes out even when there is no source or `clips` is
    // empty.
    if (Component* radius = soundcam.get()) radius->CallMethod("SoundAlert", {Value(soundRange)});
}

void SoundManager::Update() {
    if (!PlayNearPlayer || soundPlayed) return;
    const Transform* op = player.get();
    if (!op || Vec3::Distance(op->position(), transform().position()) >= kNearDistance) return;
    soundPlayed = true;
    // Plays whatever clip the source already holds: this path neither picks from `clips` nor
    // raises the alert.
    if (AudioSource* source = aud.get()) source->Play();
}

} // namespace kestrel
