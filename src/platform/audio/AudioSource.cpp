/*
 * Connects a game object's sound fields to a source in the world's mixer. The mixer source is
 * created on the first push of settings and known by id_ from then on, so Stop and isPlaying leave
 * the mixer alone while id_ is 0. Play and PlayOneShot push the current fields first, which
 * creates the source if needed and gives the mixer fresh values, and then start the sound.
 * Disabling the component stops it, and destroying it releases the mixer source.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

void AudioSource::Reflect(TypeInfo<AudioSource>& t) {
    t.field("clip", &AudioSource::clip).doc("clip name, e.g. \"Shot/Rifle\"");
    t.field("group", &AudioSource::group).doc("mixer group");
    t.field("volume", &AudioSource::settings, &SourceSettings::volume).doc("linear gain, 0..1");
    t.field("pitch", &AudioSource::settings, &SourceSettings::pitch).doc("playback speed factor");
    t.field("loop", &AudioSource::settings, &SourceSettings::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake).doc("play the clip whenever enabled");
    t.field("spatialBlend", &AudioSource::settings, &SourceSettings::spatialBlend)
        .doc("0 = flat, 1 = positional");
    t.field("minDistance", &AudioSource::settings, &SourceSettings::minDistance).doc("metres of full volume");
    t.field("maxDistance", &AudioSource::settings, &SourceSettings::maxDistance)
        .doc("metres beyond which it is silent");
    t.invokable("Play", &AudioSource::Play);
    t.invokable("Stop", &AudioSource::Stop);
    // A member pointer carries no default arguments, so the one-argument wrapper is bound in place
    // of PlayOneShot.
    t.invokable("PlayOneShot", &AudioSource::PlayOneShotByName);
}

AudioService* AudioSource::Audio() const { return world().GetService<AudioService>(); }

SourceId AudioSource::Ensure(AudioService& service) {
    if (id_ == 0) id_ = service.mixer().CreateSource();
    return id_;
}

void AudioSource::PushSettings(AudioService& service) {
    SourceSettings* s = service.mixer().settings(Ensure(service));
    if (!s) return;
    // A clip carries its own name, so the one looked up last is told by it: a source that changes
    // clips (a pooled gun sound) copies no names. Only a missing name is kept, to warn about it once.
    if (loaded_ ? loaded_->name != clip : clip != missingName_) {
        loaded_ = clip.empty() ? nullptr : service.clips().Find(clip);
        missingName_.clear();
        if (!clip.empty() && !loaded_) {
            // On the next frame loaded_ is null and missingName_ equals clip, so the lookup and
            // its warning are skipped until clip changes.
            missingName_ = clip;
            log::Warning("AudioSource on {}: no clip named \"{}\"", gameObject().name, clip);
        }
    }
    *s = settings;
    // The struct copy above overwrites these three members, so they have to be set after it.
    s->clip = loaded_;
    s->position = transform().position();
    s->group = service.GroupIndex(group);
}

void AudioSource::Play() {
    AudioService* audio = Audio();
    if (!audio) return;
    PushSettings(*audio);
    audio->mixer().Play(id_);
}

void AudioSource::Stop() {
    if (AudioService* audio = Audio(); audio && id_) audio->mixer().Stop(id_);
}

bool AudioSource::isPlaying() const {
    AudioService* audio = Audio();
    return audio && id_ && audio->mixer().IsPlaying(id_);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    AudioService* audio = Audio();
    if (!audio) return;
    ClipPtr c = audio->clips().Find(clipName);
    if (!c) {
        log::Warning("AudioSource on {}: no clip named \"{}\"", gameObject().name, clipName);
        return;
    }
    // Pushed only after the lookup succeeds, so an unknown name creates no mixer source. The push
    // also makes id_ usable below.
    PushSettings(*audio);
    audio->mixer().PlayOneShot(id_, std::move(c), volumeScale);
}

void AudioSource::OnEnable() {
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (AudioService* audio = Audio(); audio && id_) audio->mixer().DestroySource(id_);
    // With id_ back at 0, a later Ensure creates a new source instead of using the destroyed one.
    id_ = 0;
}

} // namespace kestrel
