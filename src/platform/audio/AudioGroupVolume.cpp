/*
 * Keeps a clamped gain and hands it to the mixer group of the given name, which is looked up again
 * on each call.
 */
#include "platform/audio/AudioGroupVolume.h"

#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"

namespace kestrel {

void AudioGroupVolume::Reflect(TypeInfo<AudioGroupVolume>& t) {
    t.field("group", &AudioGroupVolume::group).doc("mixer group name");
    t.field("volume", &AudioGroupVolume::volume).doc("linear gain, 0..1");
    t.invokable("SetVolume", &AudioGroupVolume::SetVolume);
}

void AudioGroupVolume::SetVolume(float v) {
    // The field is set before the lookups, so it holds the clamped value even when no service or
    // group is found.
    volume = Clamp01(v);
    auto* audio = world().GetService<AudioService>();
    if (!audio) return;
    int g = audio->mixer().FindGroup(group);
    if (g < 0) {
        log::Warning("AudioGroupVolume on {}: no mixer group \"{}\"", gameObject().name, group);
        return;
    }
    audio->mixer().SetGroupVolume(g, volume);
}

} // namespace kestrel
