/*
 * Plays named sounds through a manager component and checks the audio sources behind them, with no
 * sound device opened. One fixture loads a single object whose manager lists three sounds, and its
 * tests go from a sound's name to its source, then read the clip, volume, pitch and playing state
 * there. The last test loads a scene of its own, in which a script plays a clip through the source
 * on its own object.
 */
#include "weapons/WeaponsFixture.h"

#include "platform/audio/AudioService.h"
#include "common/AudioManager.h"
#include "common/PlaySoundScript.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Two of the three sounds share the name "woosh" with different clips, so a lookup by name has to
// choose. Audio is attached before the scene is loaded, so the service is already in the world
// when the manager arrives.
struct NamedSounds : WeaponsWorld {
    AudioService* audio = nullptr;
    NamedSounds() {
        AudioOptions quiet;
        quiet.device = false;
        audio = &AttachAudio(tw.world(), quiet);
        Load({{{"name", "Audio"},
               {"components",
                {{{"type", "AudioManager"},
                  {"mixerGroup", "Music"},
                  {"sounds",
                   {{{"name", "woosh"},
                     {"clip", "Blast/Frag"},
                     {"volume", 0.8},
                     {"volumeVariance", 0.2},
                     {"pitch", 1.5},
                     {"pitchVariance", 0.4}},
                    {{"name", "Ambience"}, {"clip", "Alarm"}, {"loop", true}},
                    {{"name", "woosh"}, {"clip", "Beep"}}}}}}}}});
    }
    AudioManager& manager() { return Comp<AudioManager>("Audio"); }
};

} // namespace

TEST_F(NamedSounds, EachSoundGetsItsOwnSourceOnTheManagersGroup) {
    std::vector<AudioSource*> sources;
    Get("Audio").GetComponents(sources);
    // Stops the test on a wrong count, since the loop below indexes both lists up to 2. Sources
    // are expected in the order of the sounds.
    ASSERT_EQ(sources.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager().sounds[i].source.get(), sources[i]);
        EXPECT_EQ(sources[i]->group, "Music");
    }
    EXPECT_EQ(sources[0]->clip, "Blast/Frag");
    EXPECT_TRUE(sources[1]->settings.loop);
}

TEST_F(NamedSounds, PlayingTwiceRestartsTheFirstSoundOfTheNameWithNewVolumeAndPitch) {
    AudioSource& woosh = *manager().sounds[0].source;
    std::vector<std::pair<float, float>> plays;
    for (int i = 0; i < 2; ++i) {
        manager().Play("woosh");
        EXPECT_TRUE(woosh.isPlaying());
        // Volume 0.8 within ±10 %, pitch 1.5 within ±20 %.
        EXPECT_GE(woosh.settings.volume, 0.8f * 0.9f);
        // A variance is the full width of the spread, half of it to each side: 0.2 lets 0.8 run
        // from 0.72 to 0.88, and 0.4 lets 1.5 run from 1.2 to 1.8.
        EXPECT_LE(woosh.settings.volume, 0.8f * 1.1f);
        EXPECT_GE(woosh.settings.pitch, 1.5f * 0.8f);
        EXPECT_LE(woosh.settings.pitch, 1.5f * 1.2f);
        plays.emplace_back(woosh.settings.volume, woosh.settings.pitch);
        tw.Step();
    }
    // Pairs are compared, so this fails only if volume and pitch both come out the same twice.
    EXPECT_NE(plays[0], plays[1]);
    EXPECT_FALSE(manager().sounds[2].source->isPlaying()) << "the second sound of the name is never played";

    manager().Stop("woosh");
    EXPECT_FALSE(woosh.isPlaying());
}

TEST_F(NamedSounds, AnUnknownNameOnlyWarns) {
    LogCapture log;
    manager().Play("heli");
    manager().Stop("heli");
    // One warning from Play and one from Stop, in the same words.
    EXPECT_EQ(log.Count("Sound: heli not found!"), 2);
}

// Built on the plain fixture, so it attaches the silent audio itself before loading.
TEST_F(WeaponsWorld, AnAnimationStateSoundPlaysItsClipOnTheAnimatedObject) {
    AudioOptions quiet;
    quiet.device = false;
    AttachAudio(tw.world(), quiet);
    Load({{{"name", "GunModel"},
           {"components",
            {{{"type", "AudioSource"}, {"clip", "Beep"}},
             {{"type", "PlaySoundScript"}, {"soundClip", "Door/Open"}}}}}});
    // What a clip event naming "OnStateEnter" does when the reload state starts.
    ASSERT_TRUE(Comp<PlaySoundScript>("GunModel").CallMethod("OnStateEnter"));
    // The source started with "Beep"; the script's own clip has replaced it.
    EXPECT_EQ(Comp<AudioSource>("GunModel").clip, "Door/Open");
    EXPECT_TRUE(Comp<AudioSource>("GunModel").isPlaying());
}
