/*
 * Computes the stock sounds sample by sample and puts them in a ClipLibrary. A typical clip starts
 * as silence from NewClip, gets layers of filtered noise and sine tones that die away
 * exponentially, and is then passed to Fade and Normalise, in that order, so the peak is measured
 * on what remains after fading. Tones keep a running phase, which lets their pitch change without
 * a jump in the wave. Noise and filter objects are local to each clip, so no clip depends on which
 * others were built before it.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {
namespace {

constexpr double kTwoPi = 6.283185307179586;

/// Xorshift noise: fixed seeds keep every clip identical from run to run.
class Noise {
public:
    // Xorshift never leaves state 0, so a zero seed would give a constant output; it is replaced
    // by 1.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    /// Uniform in [-1, 1].
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Dropping 8 bits leaves a 24-bit number, which a float holds exactly: 0 maps to -1, and
        // 16777215 / 8388607.5 - 1 gives 1.
        return static_cast<float>(state_ >> 8) / 8388607.5f - 1.0f;
    }
    /// Uniform in [lo, hi].
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

private:
    uint32_t state_;
};

/// One-pole low-pass: cheap, and enough to turn white noise into thumps and rumbles.
class LowPass {
public:
    // The coefficient is the share of the gap to the input that is closed per sample. At 48000 Hz
    // a 5000 Hz cutoff gives about 0.48, while 90 Hz gives about 0.012 and so a much quieter,
    // slower output.
    LowPass(float cutoffHz, int sampleRate)
        : a_(static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / sampleRate))) {}
    // The output depends on the previous call, so each layer needs its own filter, fed once per
    // sample in time order.
    float Process(float x) { return y_ += a_ * (x - y_); }

private:
    float a_;
    float y_ = 0.0f;
};

std::shared_ptr<AudioClip> NewClip(std::string name, float seconds, int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    // The zero fill matters to the builders that add layers with +=. A fractional sample count is
    // cut off, not rounded up.
    clip->samples.assign(static_cast<size_t>(seconds * static_cast<float>(sampleRate)), 0.0f);
    return clip;
}

/// Scales the clip so its loudest sample is `peak`: synthesised layers sum to arbitrary levels.
void Normalise(AudioClip& clip, float peak) {
    float max = 0.0f;
    for (float s : clip.samples) max = std::max(max, std::fabs(s));
    // An empty or silent clip is left as it is; dividing by a zero maximum would turn its samples
    // into NaN.
    if (max <= 0.0f) return;
    float k = peak / max;
    for (float& s : clip.samples) s *= k;
}

/// Short fades at both ends so no clip starts or stops with a click.
void Fade(AudioClip& clip, float attackSeconds, float releaseSeconds) {
    size_t n = clip.samples.size();
    // Both ramps are capped at the clip's length, so the loops below stay inside the samples. A
    // ramp of zero samples skips its loop and with it the division by zero. Otherwise the first
    // and last samples become exactly 0.
    size_t a = std::min(n, static_cast<size_t>(attackSeconds * static_cast<float>(clip.sampleRate)));
    size_t r = std::min(n, static_cast<size_t>(releaseSeconds * static_cast<float>(clip.sampleRate)));
    for (size_t i = 0; i < a; ++i) clip.samples[i] *= static_cast<float>(i) / static_cast<float>(a);
    for (size_t i = 0; i < r; ++i) clip.samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(r);
}

float Seconds(size_t i, int sampleRate) { return static_cast<float>(i) / static_cast<float>(sampleRate); }

struct ShotShape {
    const char* name;
    float seconds;     ///< clip length
    float crackDecay;  ///< seconds for the noise burst to fall by 1/e
    float crackCutoff; ///< Hz; lower sounds heavier
    float thumpHz;     ///< body tone at the start, gliding down an octave
    // Seconds for the body tone to fall by 1/e; the same value sets how fast its pitch glides
    // down.
    float thumpDecay;
    float tailDecay; ///< room tail
    uint32_t seed;
};

ShotShape ShapeOf(GunKind kind) {
    switch (kind) {
    case GunKind::Pistol: return {"Shot/Pistol", 0.45f, 0.020f, 5000.0f, 160.0f, 0.05f, 0.12f, 11};
    case GunKind::Smg: return {"Shot/Smg", 0.30f, 0.012f, 6500.0f, 190.0f, 0.03f, 0.08f, 12};
    case GunKind::Rifle: return {"Shot/Rifle", 0.60f, 0.025f, 4200.0f, 120.0f, 0.07f, 0.18f, 13};
    case GunKind::Shotgun: return {"Shot/Shotgun", 0.80f, 0.045f, 2600.0f, 85.0f, 0.10f, 0.25f, 14};
    case GunKind::Sniper: return {"Shot/Sniper", 1.10f, 0.035f, 3500.0f, 70.0f, 0.14f, 0.40f, 15};
    case GunKind::Suppressed: return {"Shot/Suppressed", 0.25f, 0.015f, 1400.0f, 220.0f, 0.02f, 0.05f, 16};
    }
    // Reached only by a value outside the enumerators; it gets the pistol's shape.
    return {"Shot/Pistol", 0.45f, 0.020f, 5000.0f, 160.0f, 0.05f, 0.12f, 11};
}

/// A tone phrase: each note glides from `from` to `to` Hz over its length.
struct Note {
    float seconds, from, to;
};

// Mixes one note into the clip from sample `start`, adding to what is there. A note that runs past
// the end of the clip is cut off.
void AddTone(AudioClip& clip, size_t start, const Note& note, float vibratoHz, float level) {
    size_t n = static_cast<size_t>(note.seconds * static_cast<float>(clip.sampleRate));
    double phase = 0.0;
    for (size_t i = 0; i < n && start + i < clip.samples.size(); ++i) {
        float t = Seconds(i, clip.sampleRate);
        float u = t / note.seconds;
        float hz = note.from + (note.to - note.from) * u;
        // Vibrato swings the pitch by 2 percent either way, so 200 Hz moves between 196 and 204.
        hz *= 1.0f + 0.02f * static_cast<float>(std::sin(kTwoPi * vibratoHz * t));
        // The phase is summed step by step because hz changes with each sample; computing it as hz
        // times t would make the wave jump.
        phase += kTwoPi * hz / clip.sampleRate;
        // A few harmonics read as a voice-like buzz rather than a pure test tone.
        float v = static_cast<float>(std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
        // The level ramps up over the first twelfth of the note and down over the last, about 13
        // ms each for a 0.16 s note. SynthesiseVoice relies on this and calls no Fade.
        float env = std::min(1.0f, std::min(u, 1.0f - u) * 12.0f);
        clip.samples[start + i] += v * env * level;
    }
}

} // namespace

// Reads the name from the same table SynthesiseShot uses, so the two cannot disagree.
const char* ShotClipName(GunKind kind) { return ShapeOf(kind).name; }

// Sums three layers: a bright noise crack, a falling body tone and a longer, duller noise tail.
ClipPtr SynthesiseShot(GunKind kind, int sampleRate) {
    ShotShape s = ShapeOf(kind);
    auto clip = NewClip(s.name, s.seconds, sampleRate);
    Noise noise(s.seed);
    // The tail filter sits at a quarter of the crack's cutoff, so a rifle's 4200 Hz crack has a
    // 1050 Hz tail. Both filters get the same noise sample.
    LowPass crack(s.crackCutoff, sampleRate), tail(s.crackCutoff * 0.25f, sampleRate);
    double phase = 0.0;
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        float t = Seconds(i, sampleRate);
        float n = noise.Next();
        // Glides from thumpHz towards half of it: a rifle starts at 120 Hz, is near 82 Hz after
        // 0.07 s and approaches 60 Hz.
        float hz = s.thumpHz * (0.5f + 0.5f * std::exp(-t / s.thumpDecay));
        phase += kTwoPi * hz / sampleRate;
        clip->samples[i] = crack.Process(n) * std::exp(-t / s.crackDecay) * 1.5f +
                           static_cast<float>(std::sin(phase)) * std::exp(-t / s.thumpDecay) +
                           tail.Process(n) * std::exp(-t / s.tailDecay) * 0.8f;
    }
    Fade(*clip, 0.0005f, 0.02f);
    Normalise(*clip, 0.9f);
    return clip;
}

ClipPtr SynthesiseBlast(bool stun, int sampleRate) {
    auto clip = NewClip(stun ? "Blast/Flash" : "Blast/Frag", stun ? 2.0f : 1.6f, sampleRate);
    Noise noise(stun ? 22 : 21);
    // The 90 Hz filter passes little of the noise, which is why the rumble is mixed with a gain of
    // 6 against the body's 2.
    LowPass body(stun ? 1800.0f : 700.0f, sampleRate), rumble(90.0f, sampleRate);
    double phase = 0.0;
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        float t = Seconds(i, sampleRate);
        float n = noise.Next();
        float v = body.Process(n) * std::exp(-t / 0.15f) * 2.0f + rumble.Process(n) * std::exp(-t / 0.6f) * 6.0f;
        if (stun) {
            // The ear-ringing tail a stun blast is known by.
            phase += kTwoPi * 3100.0 / sampleRate;
            // The ringing takes an eighth of a second to reach full level, so it emerges from
            // behind the blast instead of starting with it.
            v += static_cast<float>(std::sin(phase)) * 0.15f * std::min(1.0f, t * 8.0f) * std::exp(-t / 1.2f);
        }
        clip->samples[i] = v;
    }
    Fade(*clip, 0.001f, 0.1f);
    Normalise(*clip, 0.95f);
    return clip;
}

ClipPtr SynthesiseStep(bool metal, int sampleRate) {
    auto clip = NewClip(metal ? "Step/Metal" : "Step/Concrete", 0.18f, sampleRate);
    Noise noise(metal ? 32 : 31);
    LowPass scuff(metal ? 3000.0f : 1200.0f, sampleRate);
    double thump = 0.0, ring = 0.0;
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        float t = Seconds(i, sampleRate);
        thump += kTwoPi * 95.0 / sampleRate;
        // The ring's phase advances for both floors, but only metal mixes it in.
        ring += kTwoPi * 2150.0 / sampleRate;
        float v = scuff.Process(noise.Next()) * std::exp(-t / 0.025f) * 1.5f +
                  static_cast<float>(std::sin(thump)) * std::exp(-t / 0.03f);
        if (metal) v += static_cast<float>(std::sin(ring)) * 0.3f * std::exp(-t / 0.06f);
        clip->samples[i] = v;
    }
    Fade(*clip, 0.001f, 0.02f);
    Normalise(*clip, 0.6f);
    return clip;
}

ClipPtr SynthesiseBeep(const char* name, float hz, float seconds, int sampleRate) {
    auto clip = NewClip(name, seconds, sampleRate);
    double phase = 0.0;
    for (float& s : clip->samples) {
        phase += kTwoPi * hz / sampleRate;
        // The amplitude is fixed at 0.5 and the clip is not normalised, so beeps of different
        // pitch keep the same peak level.
        s = static_cast<float>(std::sin(phase)) * 0.5f;
    }
    Fade(*clip, 0.005f, 0.005f);
    return clip;
}

ClipPtr SynthesiseAlarm(int sampleRate) {
    // One period of two tones; whole cycles of each keep the loop point silent of clicks.
    auto clip = NewClip("Alarm", 1.0f, sampleRate);
    // At 48000 Hz each half is 24000 samples: 350 cycles of 700 Hz, then 450 cycles of 900 Hz.
    // Both end on a whole cycle, so changing a frequency or the length can break the loop point.
    size_t half = clip->samples.size() / 2;
    double phase = 0.0;
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        double hz = i < half ? 700.0 : 900.0;
        phase += kTwoPi * hz / sampleRate;
        // Odd harmonics give it the harsh, square-ish edge of a siren.
        clip->samples[i] =
            static_cast<float>(std::sin(phase) + std::sin(3 * phase) / 3.0 + std::sin(5 * phase) / 5.0) * 0.4f;
    }
    // No Fade here, since it would put a dip in every loop. The harmonics add up to at most 1.533
    // times 0.4, about 0.61, so the level stays in range without Normalise.
    return clip;
}

ClipPtr SynthesiseDoor(bool opening, int sampleRate) {
    auto clip = NewClip(opening ? "Door/Open" : "Door/Close", 0.9f, sampleRate);
    Noise noise(opening ? 41 : 42);
    LowPass knock(400.0f, sampleRate);
    // The creak ends here and the knock begins: the latch at 0.75 s when opening, the slam at 0.5
    // s when closing.
    float creakEnd = opening ? 0.75f : 0.5f;
    double phase = 0.0;
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        float t = Seconds(i, sampleRate);
        float v = 0.0f;
        if (t < creakEnd) {
            // Hinge creak: a wobbling glide, rising when opening, falling when closing.
            float u = t / creakEnd;
            float hz = opening ? 300.0f + 250.0f * u : 520.0f - 220.0f * u;
            hz += 40.0f * static_cast<float>(std::sin(kTwoPi * 23.0 * t));
            phase += kTwoPi * hz / sampleRate;
            // The last factor is half a sine over the creak, zero at both ends, so the creak fades
            // out before the knock starts.
            v += static_cast<float>(std::sin(phase) + 0.4 * std::sin(2.0 * phase)) * 0.25f * static_cast<float>(std::sin(kTwoPi * 0.5 * u));
        } else {
            float k = t - creakEnd;
            // The knock's decay is timed from its own start, and closing hits four times as hard
            // as opening.
            v += knock.Process(noise.Next()) * std::exp(-k / 0.05f) * (opening ? 1.0f : 4.0f);
        }
        clip->samples[i] = v;
    }
    Fade(*clip, 0.005f, 0.03f);
    Normalise(*clip, 0.7f);
    return clip;
}

ClipPtr SynthesiseGlassBreak(int sampleRate) {
    auto clip = NewClip("Glass/Break", 1.2f, sampleRate);
    Noise noise(51);
    // Shards: many short, high, detuned rings starting at scattered moments.
    for (int shard = 0; shard < 40; ++shard) {
        // The first 8 shards start within 20 ms at full level as the impact; the other 32 are
        // scattered up to 0.7 s at half level. The noise draws are taken in sequence, so adding or
        // reordering one changes every shard after it.
        float start = shard < 8 ? noise.Range(0.0f, 0.02f) : noise.Range(0.02f, 0.7f);
        float hz = noise.Range(2200.0f, 7500.0f);
        float decay = noise.Range(0.02f, 0.15f);
        float level = noise.Range(0.2f, 1.0f) * (shard < 8 ? 1.0f : 0.5f);
        size_t first = static_cast<size_t>(start * static_cast<float>(sampleRate));
        double phase = 0.0;
        for (size_t i = first; i < clip->samples.size(); ++i) {
            float t = Seconds(i - first, sampleRate);
            // After eight decay times the ring is down to about 0.0003 of its level, so the rest
            // of the clip is skipped.
            if (t > decay * 8.0f) break;
            phase += kTwoPi * hz / sampleRate;
            clip->samples[i] += static_cast<float>(std::sin(phase)) * level * std::exp(-t / decay);
        }
    }
    // A noise burst with a 30 ms decay over the start gives the impact its crunch.
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] += noise.Next() * 1.5f * std::exp(-Seconds(i, sampleRate) / 0.03f);
    Fade(*clip, 0.0005f, 0.05f);
    Normalise(*clip, 0.8f);
    return clip;
}

ClipPtr SynthesiseReload(int sampleRate) {
    auto clip = NewClip("Gun/Reload", 0.6f, sampleRate);
    Noise noise(61);
    // The magazine's release click, then the new one seated with a duller clack 0.35 s later.
    struct Click {
        float at, hz, decay, level;
    };
    for (const Click& c : {Click{0.0f, 3200.0f, 0.006f, 0.8f}, Click{0.35f, 1400.0f, 0.012f, 1.0f}}) {
        size_t first = static_cast<size_t>(c.at * static_cast<float>(sampleRate));
        double phase = 0.0;
        for (size_t i = first; i < clip->samples.size(); ++i) {
            float t = Seconds(i - first, sampleRate);
            // Ten decay times leave almost nothing to hear: the first click ends at 0.06 s and the
            // second at 0.47 s, inside the 0.6 s clip.
            if (t > c.decay * 10.0f) break;
            phase += kTwoPi * c.hz / sampleRate;
            const float ring = static_cast<float>(std::sin(phase)) * 0.6f + noise.Next() * 0.8f;
            clip->samples[i] += ring * c.level * std::exp(-t / c.decay);
        }
    }
    Fade(*clip, 0.0005f, 0.05f);
    Normalise(*clip, 0.6f);
    return clip;
}

ClipPtr SynthesiseVoice(const char* name, int sampleRate) {
    std::string n = name;
    // An unknown name still yields a clip under that name, with a single flat 200 Hz note.
    std::vector<Note> notes;
    if (n == "Voice/Affirm") notes = {{0.16f, 180.0f, 200.0f}, {0.22f, 210.0f, 260.0f}};
    else if (n == "Voice/Alert") notes = {{0.14f, 320.0f, 330.0f}, {0.14f, 300.0f, 300.0f}, {0.25f, 280.0f, 220.0f}};
    else if (n == "Voice/Hurt") notes = {{0.35f, 300.0f, 160.0f}};
    else notes = {{0.3f, 200.0f, 200.0f}};
    // Room for each note plus a 0.04 s pause, and 0.05 s spare at the end. "Voice/Affirm" comes to
    // 0.05 + 0.20 + 0.26 = 0.51 s, with its second note starting at 0.20 s.
    float total = 0.05f;
    for (const auto& note : notes) total += note.seconds + 0.04f;
    auto clip = NewClip(name, total, sampleRate);
    size_t at = 0;
    for (const auto& note : notes) {
        AddTone(*clip, at, note, 5.5f, 0.4f);
        at += static_cast<size_t>((note.seconds + 0.04f) * static_cast<float>(sampleRate));
    }
    Normalise(*clip, 0.6f);
    return clip;
}

ClipPtr SynthesiseBodyHit(int sampleRate) {
    auto clip = NewClip("Hit/Body", 0.22f, sampleRate);
    Noise noise(41);
    LowPass slap(1800.0f, sampleRate);
    // The thump's pitch starts at 160 Hz and settles towards 70 Hz.
    double thump = 0.0;
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        float t = Seconds(i, sampleRate);
        // The thump falls in pitch as it dies, which the ear takes for weight.
        thump += kTwoPi * (70.0 + 90.0 * std::exp(-t / 0.03f)) / sampleRate;
        // The slap fades five times faster than the thump, so the noise marks the contact and the
        // tone carries on.
        clip->samples[i] = slap.Process(noise.Next()) * 2.0f * std::exp(-t / 0.012f) +
                           static_cast<float>(std::sin(thump)) * std::exp(-t / 0.06f);
    }
    Fade(*clip, 0.0005f, 0.03f);
    Normalise(*clip, 0.9f);
    return clip;
}

// A helicopter passing over and hovering: the blades' slap at about five beats a second over a low
// turbine whine, loud while it is near (the first seconds) and steady once it hovers.
ClipPtr SynthesiseRotor(int sampleRate) {
    auto clip = NewClip("Heli/Rotor", 10.0f, sampleRate);
    Noise noise(51);
    LowPass wash(420.0f, sampleRate), slap(1600.0f, sampleRate);
    double whine = 0.0, beat = 0.0;
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        float t = Seconds(i, sampleRate);
        beat += kTwoPi * 5.2 / sampleRate;
        whine += kTwoPi * 620.0 / sampleRate;
        // The sixth power narrows the sine into a short slap: 1 at the top of each beat, but only
        // about 0.016 halfway up.
        const float pulse = std::pow(0.5f + 0.5f * static_cast<float>(std::sin(beat)), 6.0f);
        // Loudness climbs from a quarter to full over the first 3 s and then holds.
        const float near = std::min(1.0f, 0.25f + t / 4.0f);
        clip->samples[i] = near * (wash.Process(noise.Next()) * (0.6f + 1.8f * pulse) + slap.Process(noise.Next()) * pulse * 0.5f +
                                   static_cast<float>(std::sin(whine)) * 0.04f);
    }
    Fade(*clip, 0.3f, 0.8f);
    Normalise(*clip, 0.8f);
    return clip;
}

// Builds every clip before returning. Names not yet in the library are appended, so the order here
// is the order in which SoundCheck plays them.
void AddStockClips(ClipLibrary& library, int sampleRate) {
    for (GunKind kind : {GunKind::Pistol, GunKind::Smg, GunKind::Rifle, GunKind::Shotgun, GunKind::Sniper,
                         GunKind::Suppressed})
        library.Add(SynthesiseShot(kind, sampleRate));
    library.Add(SynthesiseBlast(false, sampleRate));
    library.Add(SynthesiseBlast(true, sampleRate));
    library.Add(SynthesiseStep(false, sampleRate));
    library.Add(SynthesiseStep(true, sampleRate));
    library.Add(SynthesiseBeep("Beep", 1000.0f, 0.12f, sampleRate));
    library.Add(SynthesiseBeep("Beep/Low", 440.0f, 0.2f, sampleRate));
    library.Add(SynthesiseAlarm(sampleRate));
    library.Add(SynthesiseDoor(true, sampleRate));
    library.Add(SynthesiseDoor(false, sampleRate));
    library.Add(SynthesiseGlassBreak(sampleRate));
    library.Add(SynthesiseReload(sampleRate));
    for (const char* voice : {"Voice/Affirm", "Voice/Alert", "Voice/Hurt"}) library.Add(SynthesiseVoice(voice, sampleRate));
    library.Add(SynthesiseBodyHit(sampleRate));
    library.Add(SynthesiseRotor(sampleRate));
}

} // namespace kestrel
