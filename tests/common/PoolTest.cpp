#include "weapons/PoolFixture.h"

#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"
#include "common/GunSoundManager.h"
#include "common/ImpactScript.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct Pool : WeaponsWorld {
    SimplePool& pool() { return *SimplePool::Of(tw.world()); }
    GameObject& Copy(int32_t slot, size_t i) { return *pool().stObjects[static_cast<size_t>(slot)][i].get(); }
};

} // namespace

TEST_F(Pool, FillsEverySlotWithSleepingCopiesUnderThePool) {
    Load(PoolScene(3, /*impactActive=*/true));
    SimplePool& p = pool();
    ASSERT_EQ(p.numObjectsList, 4);
    EXPECT_EQ(p.numberObjects, (std::vector<int32_t>{3, 3, 3, 3}));
    for (int32_t slot = 0; slot < 4; ++slot)
        for (size_t i = 0; i < 3; ++i) {
            GameObject& c = Copy(slot, i);
            EXPECT_FALSE(c.activeSelf()) << slot << "/" << i;
            EXPECT_EQ(c.transform().parent(), p.thisTransform.get());
        }
    // The impact template is switched on in the scene, yet none of its copies woke: no despawn is
    // pending on any of them.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Copy(kWallImpact, i).GetComponent<ImpactScript>()->IsInvoking("DespawnTimer"));
}

TEST_F(Pool, HandsOutInCreationOrderWarnsWhenDryAndReusesWithoutNewObjects) {
    Load(PoolScene(2));
    tw.Step();
    LogCapture log;

    GameObject* a = TakeAt(tw.world(), kMuzzleFlash, {1, 0, 0});
    GameObject* b = TakeAt(tw.world(), kMuzzleFlash, {2, 0, 0});
    EXPECT_EQ(a, &Copy(kMuzzleFlash, 0));
    EXPECT_EQ(b, &Copy(kMuzzleFlash, 1));
    EXPECT_TRUE(a->GetComponent<ParticleSystem>()->isPlaying());

    // Every copy in use: nothing more, one warning per refusal, and other slots are unaffected.
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), kMuzzleFlash), nullptr);
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), kMuzzleFlash), nullptr);
    EXPECT_EQ(log.Count("Objects in the pool are over!"), 2);
    EXPECT_NE(SimplePool::GiveObj(tw.world(), kTracer), nullptr);

    // A copy given back, even from under another parent, is the next one handed out.
    GameObject& elsewhere = *tw->CreateGameObject("Elsewhere");
    b->transform().SetParent(&elsewhere.transform());
    SimplePool::Takeobj(*b);
    b->GetComponent<ParticleSystem>()->Stop(true);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->transform().parent(), pool().thisTransform.get());
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), kMuzzleFlash), b);
    TakeAt(tw.world(), kMuzzleFlash, {});
    EXPECT_TRUE(b->GetComponent<ParticleSystem>()->isPlaying()) << "each showing starts a new burst";

    // Giving back an inactive copy twice changes nothing.
    SimplePool::Takeobj(*a);
    SimplePool::Takeobj(*a);
    EXPECT_FALSE(a->activeSelf());

    // Many rounds of taking and giving back create nothing.
    const size_t live = tw->objects().LiveCount();
    for (int round = 0; round < 50; ++round) {
        GameObject* go = TakeAt(tw.world(), kMuzzleFlash, {});
        ASSERT_NE(go, nullptr);
        SimplePool::Takeobj(*go);
        tw.Step();
    }
    EXPECT_EQ(tw->objects().LiveCount(), live);
}

TEST_F(Pool, UnknownSlotsAndDestroyedCopiesYieldNothingInsteadOfCrashing) {
    Load(PoolScene(2));
    LogCapture log;
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), 4), nullptr);
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), -1), nullptr);
    EXPECT_EQ(log.Count("no slot"), 2);

    // A copy destroyed outright (an impact without the pool flag) is skipped from then on.
    tw->Destroy(&Copy(kTracer, 0));
    tw.Step();
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), kTracer), &Copy(kTracer, 1));

    // A world without a pool warns and yields nothing.
    TestWorld other;
    LogCapture log2;
    EXPECT_EQ(SimplePool::GiveObj(other.world(), kTracer), nullptr);
    EXPECT_EQ(log2.Count("no pool"), 1);
}

TEST_F(Pool, GunSoundPlaysItsGunsClipKeepsTheQuietRangeToItsOwnGunAndReturnsAfterASecond) {
    Load(PoolScene(1));
    tw.Step();
    GameObject& copy = Copy(kGunSound, 0);
    auto& sound = *copy.GetComponent<GunSoundManager>();
    auto& source = *copy.GetComponent<AudioSource>();

    struct Case {
        int32_t index;
        const char* clip;
        float range;
    };
    // The suppressed gun's short range must not stick to the shared copy for the next gun.
    for (Case c :
         {Case{2, "Shot/Suppressed", 20.0f}, {0, "Shot/Rifle", 300.0f}, {1, "Shot/Pistol", 300.0f}}) {
        GameObject* go = SimplePool::GiveObj(tw.world(), kGunSound);
        ASSERT_EQ(go, &copy) << c.index;
        sound.soundIndex = c.index;
        go->SetActive(true);
        EXPECT_EQ(source.clip, c.clip);
        EXPECT_FLOAT_EQ(source.settings.maxDistance, c.range);
        tw.RunFor(0.9f);
        EXPECT_TRUE(copy.activeSelf());
        tw.RunFor(0.2f);
        EXPECT_FALSE(copy.activeSelf()) << "back in the pool after 1 s";
    }
}

TEST_F(Pool, WallImpactPlaysOneOfItsSoundsAndGoesBackOrAway) {
    Load(PoolScene(2));
    tw.Step();
    GameObject* go = TakeAt(tw.world(), kWallImpact, {0, 1, 0});
    ASSERT_NE(go, nullptr);
    auto& impact = *go->GetComponent<ImpactScript>();
    const std::string clip = impact.audioSource->clip;
    EXPECT_TRUE(clip == "Step/Concrete" || clip == "Step/Metal") << clip;
    tw.RunFor(1.9f);
    EXPECT_TRUE(go->activeSelf());
    tw.RunFor(0.2f);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(go->destroyPending());

    // Without the pool flag the mark is destroyed, and the pool goes on with its other copy.
    GameObject* again = TakeAt(tw.world(), kWallImpact, {});
    ASSERT_EQ(again, go);
    impact.deactivateInstead = false;
    tw.RunFor(2.1f);
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), kWallImpact), &Copy(kWallImpact, 1));
}

TEST_F(Pool, AnImpactWithNoSoundsStillTimesOut) {
    Load(PoolScene(1));
    tw.Step();
    Copy(kWallImpact, 0).GetComponent<ImpactScript>()->impactSounds.clear();
    GameObject* go = TakeAt(tw.world(), kWallImpact, {});
    tw.RunFor(2.1f);
    EXPECT_FALSE(go->activeSelf());
}
