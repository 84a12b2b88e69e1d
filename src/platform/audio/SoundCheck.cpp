/*
 * Steps through the clip library one clip at a time, driven by Update. Each start sets nextAt_,
 * and Update does nothing until the world's time reaches it, so the end is only reported once the
 * last clip and its gap have passed.
 */
#include "platform/audio/SoundCheck.h"

#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void SoundCheck::Reflect(TypeInfo<SoundCheck>& t) {
    t.field("gap", &SoundCheck::gap).doc("seconds of silence between clips");
    t.field("repeat", &SoundCheck::repeat).doc("start over after the last clip");
}

void SoundCheck::Update() {
    auto* audio = world().GetService<AudioService>();
    auto* source = GetComponent<AudioSource>();
    if (finished_ || !audio || !source) return;
    double now = world().time().time();
    if (now < nextAt_) return;
    const auto& clips = audio->clips().clips();
    total_ = clips.size();
    if (next_ >= clips.size()) {
        // An empty library finishes even with repeat set, because there is no clip 0 to return to.
        if (!repeat || clips.empty()) {
            finished_ = true;
            log::Info("Sound check: done, {} clips", played_);
            return;
        }
        next_ = 0;
    }
    const ClipPtr& clip = clips[next_++];
    source->clip = clip->name;
    source->settings.loop = false;
    source->Play();
    ++played_;
    current_ = clip->name;
    log::Info("Sound check: {} ({:.2f} s)", clip->name, clip->length());
    // A 0.5 s clip started at 10.0 with a 0.25 s gap puts the next start at 10.75.
    nextAt_ = now + clip->length() + gap;
}

} // namespace kestrel
