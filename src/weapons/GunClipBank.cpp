/*
 * Builds new clips at Awake by resampling stock ones and adds them to the audio service's library
 * under the recipe names. Recipes are worked through in list order, so one may use as its base a
 * clip that an earlier one made.
 */
#include "weapons/GunClipBank.h"

#include <cmath>
#include <memory>

#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void ShotRecipe::Reflect(TypeInfo<ShotRecipe>& t) {
    t.field("name", &ShotRecipe::name).doc("clip name it is played by");
    t.field("base", &ShotRecipe::base).doc("stock clip it is made from");
    t.field("pitch", &ShotRecipe::pitch).doc("playback speed factor");
}

void GunClipBank::Reflect(TypeInfo<GunClipBank>& t) {
    t.field("shots", &GunClipBank::shots);
}

namespace {
/// `base` replayed `pitch` times as fast, by linear interpolation between its samples.
ClipPtr Resample(const AudioClip& base, const std::string& name, float pitch) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = base.sampleRate;
    const size_t n = base.samples.size();
    // The length shrinks as the pitch grows: 1000 samples at pitch 2 give 500, at pitch 0.5 they
    // give 2000.
    const auto out = static_cast<size_t>(static_cast<double>(n) / pitch);
    clip->samples.resize(out);
    for (size_t i = 0; i < out; ++i) {
        // Output sample 3 at pitch 1.5 reads position 4.5, halfway between input samples 4 and 5.
        const double at = static_cast<double>(i) * pitch;
        const auto k = static_cast<size_t>(at);
        const auto f = static_cast<float>(at - static_cast<double>(k));
        const float s0 = k < n ? base.samples[k] : 0.0f;
        // Past the last input sample silence is assumed, which keeps the read inside the buffer.
        const float s1 = k + 1 < n ? base.samples[k + 1] : 0.0f;
        clip->samples[i] = s0 + (s1 - s0) * f;
    }
    return clip;
}
} // namespace

void GunClipBank::Awake() {
    auto* audio = world().GetService<AudioService>();
    if (!audio) return; // a world without sound (headless tests) has nothing to add to
    ClipLibrary& library = audio->clips();
    for (const ShotRecipe& r : shots) {
        // A name already in the library is left alone, so a repeated recipe is made once.
        if (library.Find(r.name)) continue;
        const ClipPtr base = library.Find(r.base);
        // Written as a negated "greater than" so that NaN fails too. The lower bound keeps the new
        // clip under 20 times the length of its base.
        if (!base || !(r.pitch > 0.05f) || !std::isfinite(r.pitch)) {
            log::Warning("GunClipBank on {}: cannot make \"{}\" from \"{}\" at speed {}", gameObject().name, r.name,
                         r.base, r.pitch);
            continue;
        }
        library.Add(Resample(*base, r.name, r.pitch));
    }
}

} // namespace kestrel
