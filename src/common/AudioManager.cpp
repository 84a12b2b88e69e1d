/*
 * Plays and stops sounds by name. Awake must run first: it gives each entry its own audio source
 * and stores the reference that Play and Stop later use. Both look the entry up by name, and Play
 * sets a freshly varied volume and pitch before it starts the source.
 */
#include "common/AudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void Sound::Reflect(TypeInfo<Sound>& t) {
    t.field("name", &Sound::name);
    t.field("clip", &Sound::clip).doc("clip name");
    t.field("volume", &Sound::volume).doc("0..1");
    t.field("volumeVariance", &Sound::volumeVariance).doc("relative spread, ± half");
    t.field("pitch", &Sound::pitch).doc("playback speed factor");
    t.field("pitchVariance", &Sound::pitchVariance).doc("relative spread, ± half");
    t.field("loop", &Sound::loop);
}

void AudioManager::Reflect(TypeInfo<AudioManager>& t) {
    t.field("sounds", &AudioManager::sounds);
    t.field("mixerGroup", &AudioManager::mixerGroup).doc("mixer group of every sound");
    t.invokable("Play", &AudioManager::Play);
    t.invokable("Stop", &AudioManager::Stop);
}

void AudioManager::Awake() {
    for (Sound& s : sounds) {
        auto* source = gameObject().AddComponent<AudioSource>();
        source->clip = s.clip;
        source->settings.loop = s.loop;
        source->group = mixerGroup;
        source->settings.volume = s.volume;
        source->settings.pitch = s.pitch;
        // An entry added after this loop has no source, so Play and Stop find it by name but do
        // nothing.
        s.source = source;
    }
}

// The pointer leads into the vector, so it must not be kept across a change to the list.
Sound* AudioManager::Find(std::string_view name) {
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

void AudioManager::Play(const std::string& name) {
    Sound* s = Find(name);
    if (!s) {
        log::Warning("Sound: {} not found!", name);
        return;
    }
    AudioSource* source = s->source.get();
    if (!source) return;
    Random& random = world().random();
    // With a variance of 0.1 this draws from -0.05 to 0.05, so a base volume of 0.75 plays between
    // 0.7125 and 0.7875.
    const float r = random.Range(-s->volumeVariance / 2.0f, s->volumeVariance / 2.0f);
    const float p = random.Range(-s->pitchVariance / 2.0f, s->pitchVariance / 2.0f);
    // Worked out from the entry's base, not the source's last value, so the variations never add
    // up over repeated plays.
    source->settings.volume = s->volume * (1.0f + r);
    source->settings.pitch = s->pitch * (1.0f + p);
    source->Play();
}

void AudioManager::Stop(const std::string& name) {
    Sound* s = Find(name);
    if (!s) {
        log::Warning("Sound: {} not found!", name);
        return;
    }
    if (AudioSource* source = s->source.get()) source->Stop();
}

} // namespace kestrel
