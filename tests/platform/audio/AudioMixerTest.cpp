#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipSynth.h"

using namespace kestrel;

namespace {

constexpr int kRate = 1000; // small rate: one second is a thousand frames

/// A clip holding `level` for `seconds`: mixed output then shows the gain directly.
ClipPtr Constant(float level, float seconds, int rate = kRate) {
    auto c = std::make_shared<AudioClip>();
    c->name = "Constant";
    c->sampleRate = rate;
    c->samples.assign(static_cast<size_t>(seconds * static_cast<float>(rate)), level);
    return c;
}

/// Mixes `frames` and returns the last frame's left and right samples.
std::pair<float, float> MixTail(AudioMixer& m, size_t frames) {
    std::vector<float> out(frames * 2);
    m.Mix(out.data(), frames);
    return {out[2 * frames - 2], out[2 * frames - 1]};
}

SourceId Source(AudioMixer& m, ClipPtr clip, float spatialBlend, Vec3 position, bool loop = true) {
    SourceId id = m.CreateSource();
    SourceSettings* s = m.settings(id);
    s->clip = std::move(clip);
    s->spatialBlend = spatialBlend;
    s->position = position;
    s->loop = loop;
    s->minDistance = 1.0f;
    s->maxDistance = 100.0f;
    return id;
}

} // namespace

TEST(AudioMixer, AttenuationFallsWithDistanceAndStopsAtMax) {
    struct Case {
        float distance, gain;
    };
    for (Case c : {Case{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {2.0f, 0.5f}, {4.0f, 0.25f}, {10.0f, 0.1f},
                   {99.0f, 1.0f / 99.0f}, {100.0f, 0.0f}, {1000.0f, 0.0f}})
        EXPECT_FLOAT_EQ(AudioMixer::Attenuation(c.distance, 1.0f, 100.0f), c.gain) << "at " << c.distance << " m";
    // A zero minimum distance must not divide by zero.
    EXPECT_TRUE(std::isfinite(AudioMixer::Attenuation(0.0f, 0.0f, 10.0f)));
}

TEST(AudioMixer, PositionalSourcesGetQuieterWithDistanceInTheMix) {
    // Straight ahead of the listener both ears hear the same attenuated level.
    for (float d : {1.0f, 2.0f, 4.0f, 8.0f}) {
        AudioMixer m(kRate);
        Source(m, Constant(0.8f, 1.0f), 1.0f, {0, 0, d});
        m.Play(1);
        auto [l, r] = MixTail(m, 100);
        EXPECT_NEAR(l, 0.8f / d, 1e-5f) << d;
        EXPECT_NEAR(r, 0.8f / d, 1e-5f) << d;
    }
    // Half blend: halfway between flat and attenuated. Flat: distance is ignored.
    AudioMixer half(kRate);
    Source(half, Constant(0.8f, 1.0f), 0.5f, {0, 0, 4});
    half.Play(1);
    EXPECT_NEAR(MixTail(half, 100).first, 0.8f * (1.0f + 0.25f) / 2.0f, 1e-5f);
    AudioMixer flat(kRate);
    Source(flat, Constant(0.8f, 1.0f), 0.0f, {0, 0, 400});
    flat.Play(1);
    EXPECT_NEAR(MixTail(flat, 100).first, 0.8f, 1e-6f);
}

TEST(AudioMixer, PanFollowsTheListenersFacing) {
    AudioMixer m(kRate);
    Source(m, Constant(0.5f, 1.0f), 1.0f, {3, 0, 0}); // on the listener's right
    m.Play(1);
    auto [l, r] = MixTail(m, 50);
    EXPECT_NEAR(l, 0.0f, 1e-6f);
    EXPECT_NEAR(r, 0.5f / 3.0f, 1e-5f);
    // Turned around, the same source is on the left. The gain ramps over one block, then holds.
    m.SetListener({}, Quat::Euler(0, 180, 0));
    MixTail(m, 50);
    auto [l2, r2] = MixTail(m, 50);
    EXPECT_NEAR(l2, 0.5f / 3.0f, 1e-5f);
    EXPECT_NEAR(r2, 0.0f, 1e-5f);
}

TEST(AudioMixer, GroupVolumesMultiplyDownToMaster) {
    AudioMixer m(kRate);
    int weapons = m.AddGroup("Weapons", 0.5f);
    int rifles = m.AddGroup("Rifles", 0.5f, "Weapons");
    EXPECT_EQ(m.AddGroup("Weapons", 0.1f), weapons) << "an existing name returns the same group";
    m.SetGroupVolume(0, 0.8f);
    EXPECT_FLOAT_EQ(m.EffectiveGroupVolume(rifles), 0.2f);
    SourceId id = Source(m, Constant(1.0f, 1.0f), 0.0f, {});
    m.settings(id)->group = rifles;
    m.settings(id)->volume = 0.5f;
    m.Play(id);
    EXPECT_NEAR(MixTail(m, 10).first, 0.1f, 1e-6f);
    // Muting the parent mutes the child; the mix is clamped at full scale.
    m.SetGroupVolume(weapons, 0.0f);
    MixTail(m, 10);
    EXPECT_EQ(MixTail(m, 10).first, 0.0f);
    m.SetGroupVolume(weapons, 1.0f);
    m.SetGroupVolume(0, 1.0f);
    for (int i = 0; i < 4; ++i) m.PlayOneShot(id, Constant(1.0f, 1.0f));
    MixTail(m, 10);
    EXPECT_EQ(MixTail(m, 10).first, 1.0f);
}

TEST(AudioMixer, PlaybackEndsLoopsAndFollowsPitch) {
    AudioMixer m(kRate);
    SourceId once = Source(m, Constant(0.5f, 0.1f), 0.0f, {}, false); // 100 frames
    SourceId looped = Source(m, Constant(0.25f, 0.1f), 0.0f, {}, true);
    SourceId fast = Source(m, Constant(0.125f, 0.1f), 0.0f, {}, false);
    m.settings(fast)->pitch = 2.0f;
    EXPECT_FALSE(m.IsPlaying(once));
    m.Play(once);
    m.Play(looped);
    m.Play(fast);
    std::vector<float> out(2 * 80);
    m.Mix(out.data(), 40);
    EXPECT_TRUE(m.IsPlaying(fast));
    m.Mix(out.data(), 40); // 80 frames in: the double-speed clip ran out at 50
    EXPECT_FALSE(m.IsPlaying(fast));
    EXPECT_TRUE(m.IsPlaying(once));
    m.Mix(out.data(), 40);
    EXPECT_FALSE(m.IsPlaying(once));
    EXPECT_TRUE(m.IsPlaying(looped));
    EXPECT_NEAR(out[2 * 39], 0.25f, 1e-6f) << "only the loop is left";
    // Stop cuts the source's clip, not its one-shots; a destroyed source's one-shots play out.
    m.PlayOneShot(looped, Constant(0.5f, 0.1f));
    m.Stop(looped);
    m.DestroySource(looped);
    EXPECT_EQ(m.settings(looped), nullptr);
    EXPECT_EQ(m.activeVoiceCount(), 1u);
    EXPECT_NEAR(MixTail(m, 50).first, 0.5f, 1e-6f);
    MixTail(m, 60);
    EXPECT_EQ(m.activeVoiceCount(), 0u);
    // Unknown ids are ignored.
    m.Play(999);
    m.Stop(999);
    EXPECT_FALSE(m.IsPlaying(999));
}

TEST(AudioMixer, ResamplesClipsOfAnotherRate) {
    // A 500 Hz-rate clip lasting 0.1 s still lasts 0.1 s (100 frames) in a 1000 Hz mix.
    AudioMixer m(kRate);
    SourceId id = Source(m, Constant(0.5f, 0.1f, 500), 0.0f, {}, false);
    m.Play(id);
    std::vector<float> out(2 * 95);
    m.Mix(out.data(), 95);
    EXPECT_TRUE(m.IsPlaying(id));
    m.Mix(out.data(), 10);
    EXPECT_FALSE(m.IsPlaying(id));
}

TEST(StockClips, EveryClipIsAudibleBoundedAndEndsQuietly) {
    ClipLibrary lib;
    AddStockClips(lib, 48000);
    std::set<std::string> names;
    for (const auto& c : lib.clips()) {
        names.insert(c->name);
        ASSERT_FALSE(c->samples.empty()) << c->name;
        float peak = 0.0f;
        for (float s : c->samples) {
            ASSERT_TRUE(std::isfinite(s)) << c->name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.1f) << c->name;
        EXPECT_LE(peak, 1.0f) << c->name;
        // The loopable alarm ends on a zero crossing of whole cycles; the rest fade out.
        EXPECT_LT(std::fabs(c->samples.back()), 0.05f) << c->name << " ends with a click";
    }
    EXPECT_EQ(names.size(), lib.size()) << "clip names are unique";
    for (GunKind k : {GunKind::Pistol, GunKind::Smg, GunKind::Rifle, GunKind::Shotgun, GunKind::Sniper,
                      GunKind::Suppressed})
        EXPECT_NE(lib.Find(ShotClipName(k)), nullptr) << ShotClipName(k);
    for (const char* n : {"Blast/Frag", "Blast/Flash", "Step/Concrete", "Beep", "Alarm", "Door/Open", "Glass/Break", "Gun/Reload",
                          "Voice/Alert"})
        EXPECT_NE(lib.Find(n), nullptr) << n;
    // Same seeds, same samples.
    ClipLibrary again;
    AddStockClips(again, 48000);
    for (size_t i = 0; i < lib.size(); ++i) EXPECT_EQ(lib.clips()[i]->samples, again.clips()[i]->samples);
}
