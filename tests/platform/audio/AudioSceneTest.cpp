#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/AudioGroupVolume.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/SoundCheck.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Header values together with the decoded samples. They stay zero and empty when ReadWav rejects
// the file, so a check on the channel count catches a bad recording. The raw bytes are kept as
// well, so that two recordings can be compared whole.
struct Wav {
    int channels = 0, sampleRate = 0, bits = 0;
    uint32_t dataBytes = 0;
    std::vector<int16_t> samples;
    std::vector<char> bytes;
};

// Reads n bytes, lowest first, into an unsigned value; n may be at most 4 and the caller must make
// sure that at + n lies inside the buffer. The cast to unsigned char matters where char is signed:
// without it a byte of 0x80 or more would fill the higher bits with ones. The bytes 80 BB 00 00
// give 0x80 + 0xBB00 = 48000.
uint32_t Le(const std::vector<char>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

Wav ReadWav(const std::filesystem::path& file) {
    Wav w;
    std::ifstream in(file, std::ios::binary);
    w.bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The size test has to come first, as it covers the tag comparisons here and the reads below,
    // which reach up to byte 43.
    if (w.bytes.size() < 44 || std::string(w.bytes.data(), 4) != "RIFF" || std::string(&w.bytes[8], 4) != "WAVE")
        return w;
    w.channels = static_cast<int>(Le(w.bytes, 22, 2));
    w.sampleRate = static_cast<int>(Le(w.bytes, 24, 4));
    w.bits = static_cast<int>(Le(w.bytes, 34, 2));
    w.dataBytes = Le(w.bytes, 40, 4);
    // Each pair of bytes is one sample, and the cast turns the upper half of the range negative:
    // 0xFFFF becomes -1. The bound i + 1 leaves out an odd byte at the end.
    for (size_t i = 44; i + 1 < w.bytes.size(); i += 2) w.samples.push_back(static_cast<int16_t>(Le(w.bytes, i, 2)));
    return w;
}

AudioOptions Options(bool device, std::filesystem::path record = {}) {
    AudioOptions o;
    o.device = device;
    o.recordFile = std::move(record);
    return o;
}

/// Runs the repository's Sound Check scene headless, recording to `file`, until it has played
/// everything (or a minute of game time has passed). Returns the number of clips played.
int RecordSoundCheck(const std::filesystem::path& file, uint64_t* framesMixed = nullptr) {
    TestWorld tw(TestWorld::Options{1, true});
    RegisterAudioTypes(tw.types());
    RegisterUiTypes(tw.types()); // the board that names the clip playing
    AudioService& audio = AttachAudio(tw.world(), Options(false, file));
    auto loaded = tw.LoadScene(std::string("Sound Check"));
    EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
    auto* check = tw->FindObjectOfType<SoundCheck>();
    EXPECT_NE(check, nullptr);
    if (!check) return 0;
    for (int i = 0; i < 3000 && !check->finished(); ++i) tw.Step();
    // Shutdown finishes the file, then destroys the scene's objects and the services: read them first.
    const int played = check->played();
    EXPECT_EQ(played, static_cast<int>(audio.clips().size()));
    if (framesMixed) *framesMixed = audio.framesMixed();
    tw->Shutdown();
    return played;
}

} // namespace

TEST(AudioScene, RecordedSoundCheckIsAudibleCompleteAndRepeatable) {
    TempDir dir("kestrel-audio");
    uint64_t frames = 0;
    ASSERT_GT(RecordSoundCheck(dir.path() / "a.wav", &frames), 10);
    Wav a = ReadWav(dir.path() / "a.wav");
    ASSERT_EQ(a.channels, 2);
    EXPECT_EQ(a.sampleRate, 48000);
    EXPECT_EQ(a.bits, 16);
    // A frame holds two channels of two bytes, hence 4 bytes and 2 samples per frame: 960 frames
    // are 3840 bytes and 1920 samples.
    EXPECT_EQ(a.dataBytes, frames * 4) << "the header was finished at quit";
    ASSERT_EQ(a.samples.size(), frames * 2);
    // Frame time paces the recording: 0.02 s frames at 48 kHz are 960 frames each.
    EXPECT_EQ(frames % 960, 0u);

    double sum = 0.0;
    int peak = 0;
    for (int16_t s : a.samples) {
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    // Dividing by 32767 brings the level to a scale where full volume is 1, so the limit of 0.01
    // below is about 328 in sample units. Peak and RMS are both tested because a single click
    // would pass the peak test alone.
    double rms = std::sqrt(sum / static_cast<double>(a.samples.size())) / 32767.0;
    EXPECT_GT(peak, 8000) << "not silent";
    EXPECT_GT(rms, 0.01);
    // The speaker is on the listener's right and half positional: the right channel is louder.
    double left = 0.0, right = 0.0;
    // Samples are interleaved with the left channel first, so even indices are left and odd ones
    // right.
    for (size_t i = 0; i + 1 < a.samples.size(); i += 2) {
        left += std::abs(a.samples[i]);
        right += std::abs(a.samples[i + 1]);
    }
    EXPECT_GT(right, left * 1.2);

    RecordSoundCheck(dir.path() / "b.wav");
    // The comparison takes in the header too, so a different length fails just as a single
    // different sample does.
    EXPECT_TRUE(ReadWav(dir.path() / "b.wav").bytes == a.bytes) << "mixing is deterministic";
}

TEST(AudioScene, SourcesStayQuietWithoutAServiceAndWarnOnceOfUnknownClips) {
    {
        TestWorld tw;
        RegisterAudioTypes(tw.types());
        auto* src = tw->CreateGameObject("Gun")->AddComponent<AudioSource>();
        src->clip = "Shot/Rifle";
        src->Play();
        src->PlayOneShot("Beep");
        tw.Step(2);
        EXPECT_FALSE(src->isPlaying());
    }
    TestWorld tw;
    AudioService& audio = AttachAudio(tw.world(), Options(false));
    auto* go = tw->CreateGameObject("Gun");
    auto* src = go->AddComponent<AudioSource>();
    LogCapture log;
    src->clip = "Shot/Laser";
    src->Play();
    tw.Step(5);
    EXPECT_EQ(log.Count("no clip named \"Shot/Laser\""), 1);
    EXPECT_FALSE(src->isPlaying());

    src->clip = "Alarm";
    src->settings.loop = true;
    src->Play();
    tw.Step(100); // two seconds of a one-second clip
    EXPECT_TRUE(src->isPlaying());
    EXPECT_GT(audio.peak(), 0.1f);
    src->CallMethod("Stop");
    EXPECT_FALSE(src->isPlaying());
    // Disabling stops it; destroying it frees the mixer source.
    src->Play();
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    SourceId id = src->sourceId();
    tw->Destroy(go);
    tw.Step();
    EXPECT_EQ(audio.mixer().settings(id), nullptr);

    // Sounds at a point outlive any object; out of earshot they are silent.
    EXPECT_TRUE(audio.PlayClipAtPoint("Blast/Frag", {0, 0, 3}));
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 1u);
    EXPECT_FALSE(audio.PlayClipAtPoint("Blast/Nuke", {}));
    tw.Step(100);
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0u) << "a one-shot ends with its clip";
}

TEST(AudioScene, ASourceThatChangesClipsPlaysEachNewOneAndWarnsOfAMissingNameOncePerChange) {
    // A pooled gun sound is one source playing the clip of whichever gun fired last.
    TestWorld tw;
    AudioService& audio = AttachAudio(tw.world(), Options(false));
    auto* src = tw->CreateGameObject("Shot")->AddComponent<AudioSource>();
    LogCapture log;
    struct Case {
        const char* clip;
        bool found;
        // A running total, not the count of one row: the capture covers the whole loop.
        int warnings; ///< "no clip named" lines so far
    };
    // The first two Shot/Laser rows follow each other and share one warning. Alarm then changes
    // the name, so the next Shot/Laser warns again and the total goes to 2.
    for (Case c : {Case{"Alarm", true, 0}, {"Beep", true, 0}, {"Shot/Laser", false, 1}, {"Shot/Laser", false, 1},
                   {"Alarm", true, 1}, {"Shot/Laser", false, 2}, {"", false, 2}, {"Beep", true, 2}}) {
        src->clip = c.clip;
        src->Play();
        tw.Step();
        const SourceSettings* s = audio.mixer().settings(src->sourceId());
        ASSERT_NE(s, nullptr) << c.clip;
        // With an unknown name the mixer source stays but its clip must be null, or the gun would
        // go on with the previous sound.
        EXPECT_EQ(s->clip != nullptr, c.found) << c.clip;
        if (s->clip) {
            EXPECT_EQ(s->clip->name, c.clip);
        }
        EXPECT_EQ(log.Count("no clip named"), c.warnings) << c.clip;
    }
}

TEST(AudioScene, MissingAudioDeviceMeansSilenceAndOneLogLine) {
    // A driver name SDL does not know stands in for a machine without sound hardware.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "kestrel-no-such-driver", 1);
    {
        LogCapture log(log::Level::Info);
        TestWorld tw;
        AudioService& audio = AttachAudio(tw.world(), Options(true));
        EXPECT_FALSE(audio.deviceOpen());
        EXPECT_EQ(log.Count("Audio:"), 1) << (log.messages().empty() ? "" : log.messages().front());
        auto* src = tw->CreateGameObject()->AddComponent<AudioSource>();
        src->clip = "Beep";
        src->Play();
        tw.Step(10);
        EXPECT_GT(audio.framesMixed(), 0u) << "the mix keeps time without a device";
        EXPECT_EQ(log.Count("Audio:"), 1);
    }
    // A variable that was not set before is removed again and not left empty, so later tests find
    // the environment as it was. The block above has closed by now, so its world was destroyed
    // while the odd driver name still applied.
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioScene, GroupVolumesAreSetFromDataAndByName) {
    TestWorld tw;
    RegisterAudioTypes(tw.types());
    AudioService& audio = AttachAudio(tw.world(), Options(false));
    auto loaded = tw.LoadScene(nlohmann::json::parse(R"({"objects": [{"name": "Settings", "components": [
        {"type": "AudioGroupVolume", "group": "Voice", "volume": 0.25},
        {"type": "AudioGroupVolume", "group": "Radio"}]}]})"));
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    int voice = audio.mixer().FindGroup("Voice");
    EXPECT_FLOAT_EQ(audio.mixer().GroupVolume(voice), 0.25f);
    // A settings slider calls it by name with its value; out-of-range values are clamped.
    auto* knob = tw->Find("Settings")->GetComponent<AudioGroupVolume>();
    EXPECT_TRUE(knob->CallMethod("SetVolume", {1.5f}));
    EXPECT_FLOAT_EQ(audio.mixer().GroupVolume(voice), 1.0f);
}
