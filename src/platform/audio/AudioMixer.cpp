/*
 * Sums playing voices into a stereo float buffer. Play and PlayOneShot append voices, and Mix
 * renders them in list order, drops finished one-shots and clamps the sum. A voice with an owner
 * reads that source's settings afresh in each Mix, so changes reach sounds already playing, while
 * a voice with owner 0 carries its own copy. Groups sit in one list with Master at index 0, and
 * their volumes multiply into each voice's gain.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"

namespace kestrel {

namespace {
/// Room for the voices of a busy firefight (every gun, its echoes, steps, hits and a blast), taken
/// once: a voice started in play must not grow the list.
constexpr size_t kVoiceRoom = 128;
} // namespace

// The rate must be positive because Render divides by it. Master's parent of -1 is what ends the
// walk in EffectiveGroupVolume.
AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {
    groups_.push_back({"Master", 1.0f, -1});
    voices_.reserve(kVoiceRoom);
}

int AudioMixer::AddGroup(std::string name, float volume, std::string_view parent) {
    if (int existing = FindGroup(name); existing >= 0) return existing;
    int p = FindGroup(parent);
    // An unknown parent falls back to Master. The parent is looked up before the new group is
    // appended, so its index is lower than the child's and no cycle can form.
    groups_.push_back({std::move(name), std::max(0.0f, volume), p < 0 ? 0 : p});
    return static_cast<int>(groups_.size()) - 1;
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

void AudioMixer::SetGroupVolume(int group, float volume) {
    if (group >= 0 && group < static_cast<int>(groups_.size())) groups_[group].volume = std::max(0.0f, volume);
}

float AudioMixer::GroupVolume(int group) const {
    return group >= 0 && group < static_cast<int>(groups_.size()) ? groups_[group].volume : 0.0f;
}

float AudioMixer::EffectiveGroupVolume(int group) const {
    // An index out of range counts as Master. A group at 0.5 under a Master at 0.8 gives 0.4.
    if (group < 0 || group >= static_cast<int>(groups_.size())) group = 0;
    float v = 1.0f;
    // Parents always precede their children, so this walk ends at Master.
    for (int g = group; g >= 0; g = groups_[g].parent) v *= groups_[g].volume;
    return v;
}

SourceId AudioMixer::CreateSource() {
    // Growing this list can move its elements, so a pointer from settings() must not be kept
    // across creating or destroying a source.
    sources_.push_back({nextId_, {}});
    return nextId_++;
}

const AudioMixer::Source* AudioMixer::FindSource(SourceId id) const {
    if (id == 0) return nullptr;
    for (const auto& s : sources_)
        if (s.id == id) return &s;
    return nullptr;
}

void AudioMixer::DestroySource(SourceId id) {
    const Source* src = FindSource(id);
    if (!src) return;
    // With the main voice gone first, the loop below meets only one-shots, which take a copy of
    // the settings before the source is erased.
    RemoveMainVoice(id);
    for (auto& v : voices_) {
        if (v.owner != id) continue;
        // One-shots play out where the source last was.
        v.settings = src->settings;
        v.owner = 0;
    }
    sources_.erase(sources_.begin() + (src - sources_.data()));
}

SourceSettings* AudioMixer::settings(SourceId id) {
    Source* s = FindSource(id);
    return s ? &s->settings : nullptr;
}

void AudioMixer::RemoveMainVoice(SourceId id) {
    std::erase_if(voices_, [id](const Voice& v) { return v.owner == id && v.main; });
}

void AudioMixer::Play(SourceId id) {
    Source* s = FindSource(id);
    if (!s) return;
    // Removing the old main voice keeps at most one per source. The clip is taken now, so a clip
    // assigned to the settings later is heard only after another Play.
    RemoveMainVoice(id);
    Voice v;
    v.owner = id;
    v.main = true;
    v.clip = s->settings.clip;
    voices_.push_back(std::move(v));
}

void AudioMixer::Stop(SourceId id) { RemoveMainVoice(id); }

bool AudioMixer::IsPlaying(SourceId id) const {
    for (const auto& v : voices_)
        if (v.owner == id && v.main && !v.done) return true;
    return false;
}

void AudioMixer::PlayOneShot(SourceId id, ClipPtr clip, float volumeScale) {
    if (!FindSource(id) || !clip) return;
    Voice v;
    v.owner = id;
    v.clip = std::move(clip);
    v.scale = volumeScale;
    voices_.push_back(std::move(v));
}

void AudioMixer::PlayOneShot(const SourceSettings& settings) {
    if (!settings.clip) return;
    Voice v;
    v.settings = settings;
    v.settings.loop = false;
    v.clip = settings.clip;
    voices_.push_back(std::move(v));
}

size_t AudioMixer::activeVoiceCount() const {
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void AudioMixer::SetListener(const Vec3& position, const Quat& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = rotation;
}

float AudioMixer::Attenuation(float distance, float minDistance, float maxDistance) {
    // The floor keeps the rolloff above zero for a minDistance of 0. With a minimum of 2 and a
    // distance of 8 the gain is 0.25. The maximum is tested first, so it wins when it is below the
    // minimum.
    minDistance = std::max(minDistance, 1e-3f);
    if (distance >= maxDistance) return 0.0f;
    if (distance <= minDistance) return 1.0f;
    return minDistance / distance;
}

void AudioMixer::Gains(const SourceSettings& s, float volumeScale, float& left, float& right) const {
    float g = std::max(0.0f, s.volume) * volumeScale * EffectiveGroupVolume(s.group);
    float blend = Clamp01(s.spatialBlend);
    float att = 1.0f, panL = 1.0f, panR = 1.0f;
    if (blend > 0.0f) {
        Vec3 rel = s.position - listenerPosition_;
        float d = rel.Magnitude();
        // A half blend softens the falloff: an attenuation of 0.25 becomes 0.625.
        att = LerpUnclamped(1.0f, Attenuation(d, s.minDistance, s.maxDistance), blend);
        // At the listener's own position there is no direction to divide out, so the sound stays
        // centred.
        if (d > 1e-4f) {
            // Linear pan: centred sounds keep full level in both ears, hard-side ones go silent in the far ear.
            float pan = Vec3::Dot(rel / d, listenerRotation_ * Vec3::Right()) * blend;
            panL = std::min(1.0f, 1.0f - pan);
            panR = std::min(1.0f, 1.0f + pan);
        }
    }
    left = g * att * panL;
    right = g * att * panR;
}

void AudioMixer::Render(Voice& v, const SourceSettings& s, float* out, size_t frames) const {
    const AudioClip* clip = v.clip.get();
    // A voice with nothing to play is finished at its first Mix; until then IsPlaying reports true
    // for a main voice.
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) {
        v.done = true;
        return;
    }
    float gl = 0.0f, gr = 0.0f;
    Gains(s, v.scale, gl, gr);
    // The first block starts at its target gains; ramping from the initial zeros would fade in the
    // attack of each sound.
    if (!v.gainsSet) {
        v.gainL = gl;
        v.gainR = gr;
        v.gainsSet = true;
    }
    const std::vector<float>& data = clip->samples;
    const size_t n = data.size();
    // Clip frames advanced per output frame: a 24000 Hz clip in a 48000 Hz mix at pitch 1 steps by
    // 0.5. A pitch of 0 or less holds the cursor still, so the voice does not finish by itself.
    const double step = std::max(0.0f, s.pitch) * static_cast<double>(clip->sampleRate) / sampleRate_;
    const bool loop = s.loop && v.main;
    // Gains ramp across the block so moving sources and volume changes do not click.
    const float startL = v.gainL, startR = v.gainR;
    const float inv = frames ? 1.0f / static_cast<float>(frames) : 0.0f;
    for (size_t i = 0; i < frames; ++i) {
        if (v.cursor >= static_cast<double>(n)) {
            if (!loop) {
                v.done = true;
                break;
            }
            // The overshoot is kept so the loop stays in time: in a clip of 1000 frames, a cursor
            // of 1000.5 wraps to 0.5.
            v.cursor = std::fmod(v.cursor, static_cast<double>(n));
        }
        size_t idx = static_cast<size_t>(v.cursor);
        float frac = static_cast<float>(v.cursor - static_cast<double>(idx));
        float a = data[idx];
        // Past the last sample a loop blends towards its first one, while other voices blend
        // towards silence.
        float b = idx + 1 < n ? data[idx + 1] : (loop ? data[0] : 0.0f);
        float x = a + (b - a) * frac;
        // Counting from i + 1 brings the ramp to exactly the target on the last frame (0.25, 0.5,
        // 0.75, 1 for four frames), where the next block picks it up.
        float k = static_cast<float>(i + 1) * inv;
        out[2 * i] += x * (startL + (gl - startL) * k);
        out[2 * i + 1] += x * (startR + (gr - startR) * k);
        v.cursor += step;
    }
    v.gainL = gl;
    v.gainR = gr;
}

void AudioMixer::Mix(float* out, size_t frames) {
    // The buffer must hold two floats per frame, and it is cleared because Render adds to what is
    // there.
    std::fill(out, out + 2 * frames, 0.0f);
    for (auto& v : voices_) {
        if (v.done) continue;
        if (v.owner == 0) {
            Render(v, v.settings, out, frames);
            continue;
        }
        const Source* src = FindSource(v.owner);
        if (!src) {
            v.done = true;
            continue;
        }
        Render(v, src->settings, out, frames);
    }
    // Finished one-shots go; a finished main voice stays until Play or Stop so IsPlaying reads false.
    std::erase_if(voices_, [](const Voice& v) { return v.done && !v.main; });
    // Clamping waits until all voices are summed, so loud voices of opposite sign can still
    // cancel.
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = Clamp(out[i], -1.0f, 1.0f);
}

} // namespace kestrel
