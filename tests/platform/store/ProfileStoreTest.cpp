/*
 * Drives ProfileStore through its public calls and checks the outcome twice: through the store's
 * own getters, and on disk through a reopened store or a separate SQLite connection. Setters
 * change what the getters see at once, EndFrame hands the changes to a writer thread, and a commit
 * ticket tells when that thread has them on disk. Tests that look at the file while the store is
 * open therefore wait on a ticket first, and tests that reopen the profile close the first store
 * before, since a second open of the same directory is refused.
 */
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "platform/store/ProfileStore.h"
#include "support/TempDir.h"
#include "RawProfile.h"

namespace kestrel {
namespace {

using test::RawProfile;
using test::TempDir;

// A wrong status is recorded as a failure but does not stop the test, and the store is handed back
// as it came, so it may be null. The short lock wait keeps an open that meets a held profile from
// stalling the run.
std::unique_ptr<ProfileStore> OpenStore(const TempDir& dir, ProfileOpenStatus expected = ProfileOpenStatus::Ready) {
    ProfileOpenResult result = ProfileStore::Open({.directory = dir.path(), .lockWait = std::chrono::milliseconds(100)});
    EXPECT_EQ(result.status, expected) << result.message;
    return std::move(result.store);
}

// Ends a frame and waits until the writer thread has committed what it handed over.
bool FrameCommitted(ProfileStore& store) {
    const bool handed = store.EndFrame();
    // Taken after EndFrame, so it covers the changes just handed over. If the frame had none, the
    // ticket is one already committed and the wait ends at once.
    const uint64_t ticket = store.CommitTicket();
    // Gives up after 5000 sleeps of at least 1 ms, about five seconds, so a stuck writer fails the
    // test instead of hanging it.
    for (int i = 0; i < 5000 && !store.IsCommitted(ticket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return handed && store.IsCommitted(ticket);
}

TEST(ProfileStoreTest, EachTypeReadsBackOnlyAsItself) {
    TempDir dir;
    auto store = OpenStore(dir);
    store->SetInt("i", 7);
    store->SetFloat("f", 0.5f);
    store->SetText("t", "hello");

    // Absent keys and keys of another type read alike: the type's zero, or the caller's fallback.
    EXPECT_EQ(store->GetInt("i"), 7);
    // No conversion between types: the key holds 0.5, yet an int read gives the int default.
    EXPECT_EQ(store->GetInt("f"), 0);
    EXPECT_EQ(store->GetInt("t", 9), 9);
    EXPECT_EQ(store->GetInt("absent"), 0);
    EXPECT_EQ(store->GetInt("absent", -3), -3);
    EXPECT_EQ(store->GetFloat("f"), 0.5f);
    EXPECT_EQ(store->GetFloat("i"), 0.0f);
    EXPECT_EQ(store->GetFloat("absent", 3.0f), 3.0f);
    EXPECT_EQ(store->GetText("t"), "hello");
    EXPECT_EQ(store->GetText("i"), "");
    EXPECT_EQ(store->GetText("absent", "dflt"), "dflt");

    // Writing another type replaces the value, it does not sit beside it.
    store->SetText("i", "now text");
    EXPECT_EQ(store->GetInt("i"), 0);
    EXPECT_EQ(store->GetText("i"), "now text");

    EXPECT_TRUE(store->HasKey("f"));
    EXPECT_FALSE(store->HasKey("F")) << "keys are case-sensitive";
    store->SetInt("money", 1);
    store->SetInt("Money", 2);
    EXPECT_EQ(store->GetInt("money"), 1);
    EXPECT_EQ(store->GetInt("Money"), 2);
}

TEST(ProfileStoreTest, ExtremeValuesSurviveAReopen) {
    TempDir dir;
    // The length is passed because the text holds a zero byte: without it the string would end
    // after "a", and the test would no longer cover embedded zeros or bytes that are not valid
    // UTF-8.
    const std::string binary("a\0b\xff\xfe", 5);
    {
        auto store = OpenStore(dir);
        store->SetInt("min", std::numeric_limits<int32_t>::min());
        store->SetInt("max", std::numeric_limits<int32_t>::max());
        // SQLite turns a NaN bound as a double into NULL, so this value does not survive a plain
        // round trip by itself.
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("inf", -std::numeric_limits<float>::infinity());
        store->SetFloat("negzero", -0.0f);
        store->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store->SetFloat("third", 1.0f / 3.0f);
        store->SetText("binary", binary);
        store->SetText("utf8", "Ünïcødé ✓");
        store->SetText("", "empty key");
        ASSERT_TRUE(store->Save());
    }
    // The first store went out of scope above, so these values can only come from the file.
    auto store = OpenStore(dir);
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int32_t>::max());
    // NaN compares unequal even to itself, and -0.0f equals 0.0f, so these two need isnan and
    // signbit; a plain comparison would fail for the first and miss a lost sign in the second.
    EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
    EXPECT_EQ(store->GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::signbit(store->GetFloat("negzero")));
    EXPECT_EQ(store->GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store->GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(store->GetText("binary"), binary);
    EXPECT_EQ(store->GetText("utf8"), "Ünïcødé ✓");
    EXPECT_EQ(store->GetText(""), "empty key");
}

TEST(ProfileStoreTest, WritesReachDiskOnlyAtTheFrameEndInOneGo) {
    TempDir dir;
    auto store = OpenStore(dir);
    // A plain second connection may read the file while the store has it open; it sees only
    // committed rows.
    RawProfile raw(store->FilePath());

    store->SetInt("Money", 135);
    store->SetText("Name", "kes");
    EXPECT_EQ(store->GetInt("Money"), 135) << "reads see the cache at once";
    EXPECT_FALSE(raw.Value("Money")) << "nothing is written before the frame ends";
    EXPECT_TRUE(store->HasUnsavedChanges());

    EXPECT_TRUE(FrameCommitted(*store));
    EXPECT_EQ(raw.Value("Money"), "135");
    // RawProfile reads through SQL quote(), which puts text in quotes and leaves integers bare, so
    // these two lines check the stored type as well as the value.
    EXPECT_EQ(raw.Value("Name"), "'kes'");
    EXPECT_FALSE(store->HasUnsavedChanges());

    // Only the last of several writes in one frame is stored, and a delete then re-set is a set.
    store->SetInt("Money", 1);
    // Money goes 135, 1, 2, deleted within one frame, so its row from the previous frame must
    // vanish; Name ends as a set and keeps a row.
    store->SetInt("Money", 2);
    store->DeleteKey("Name");
    store->SetText("Name", "again");
    store->DeleteKey("Money");
    EXPECT_TRUE(FrameCommitted(*store));
    EXPECT_FALSE(raw.Value("Money"));
    EXPECT_EQ(raw.Value("Name"), "'again'");

    // Writing the value a key already holds is not a change.
    store->SetText("Name", "again");
    EXPECT_FALSE(store->HasUnsavedChanges());
    // A frame without changes still succeeds, and its ticket counts as committed.
    EXPECT_TRUE(FrameCommitted(*store));
}

TEST(ProfileStoreTest, DeleteAllThenWritesInTheSameFrame) {
    TempDir dir;
    {
        auto store = OpenStore(dir);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        ASSERT_TRUE(store->EndFrame());
        // The result tells whether the key was there, so the second delete of the same key reports
        // false.
        EXPECT_TRUE(store->DeleteKey("a"));
        EXPECT_FALSE(store->DeleteKey("a"));
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("b"));
        // The order within the frame matters: clearing after this write would leave 0 keys, and
        // dropping the clear would leave b beside c, 2 keys. Only clear, then write gives the 1
        // expected below.
        store->SetInt("c", 3);
        ASSERT_TRUE(store->EndFrame());
    }
    auto store = OpenStore(dir);
    EXPECT_EQ(store->Size(), 1u);
    EXPECT_EQ(store->GetInt("c"), 3);
}

TEST(ProfileStoreTest, ClosingSavesWhatTheLastFrameLeftPending) {
    TempDir dir;
    // The temporary store is destroyed at the end of this statement, with no EndFrame or Save, so
    // the write reaches the file through closing alone. That also frees the profile for the open
    // on the next line.
    OpenStore(dir)->SetInt("GamesPlayed", -2);
    EXPECT_EQ(OpenStore(dir)->GetInt("GamesPlayed"), -2);
}

TEST(ProfileStoreTest, FileCarriesASchemaVersionAndUsesWal) {
    TempDir dir;
    auto store = OpenStore(dir);
    RawProfile raw(store->FilePath());
    EXPECT_EQ(raw.Text("SELECT value FROM meta WHERE name = 'schema_version'"), "1");
    // WAL mode is recorded in the database file itself, so another connection reports it too.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
}

TEST(ProfileStoreTest, SecondOpenerIsToldTheProfileIsInUse) {
    TempDir dir;
    auto first = OpenStore(dir);
    first->SetInt("Gold", 5);
    ASSERT_TRUE(first->EndFrame());

    // A steady clock, since a wall clock adjustment during the wait could break the lower bound.
    auto start = std::chrono::steady_clock::now();
    ProfileOpenResult second = ProfileStore::Open({.directory = dir.path(), .lockWait = std::chrono::milliseconds(150)});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150)) << "it waits first";
    EXPECT_EQ(second.status, ProfileOpenStatus::InUse);
    EXPECT_EQ(second.store, nullptr);
    EXPECT_NE(second.message.find("in use"), std::string::npos);

    // Closing the first store releases the profile, so the same directory opens again.
    first.reset();
    auto third = OpenStore(dir);
    EXPECT_EQ(third->GetInt("Gold"), 5);
}

TEST(ProfileStoreTest, AReservedKeyIsAbsentUntilItsFirstWrite) {
    TempDir dir;
    {
        auto store = OpenStore(dir);
        store->SetInt("Gold", 4);
        store->ReserveKey("Money");
        store->ReserveKey("Gold"); // already holds a value: stays as it is
        RawProfile raw(store->FilePath());

        EXPECT_FALSE(store->HasKey("Money"));
        // A reservation must stay hidden from every lookup here: HasKey, Find, the getters,
        // DeleteKey, Size and ForEach.
        EXPECT_EQ(store->Find("Money"), nullptr);
        EXPECT_EQ(store->GetInt("Money", -1), -1);
        EXPECT_FALSE(store->DeleteKey("Money"));
        EXPECT_EQ(store->Size(), 1u);
        int visited = 0;
        store->ForEach([&](std::string_view key, const ProfileValue&) {
            EXPECT_EQ(key, "Gold");
            ++visited;
        });
        EXPECT_EQ(visited, 1);
        ASSERT_TRUE(FrameCommitted(*store));
        EXPECT_EQ(raw.Count(), 1) << "a reservation writes nothing";
        EXPECT_EQ(store->GetInt("Gold"), 4);

        // Its first write is a real write, even of the value a reserved key starts from.
        store->SetInt("Money", 0);
        EXPECT_TRUE(store->HasKey("Money"));
        EXPECT_EQ(store->Size(), 2u);
        ASSERT_TRUE(FrameCommitted(*store));
        EXPECT_EQ(raw.Value("Money"), "0");

        // Deleted in one frame, reserved and set again in the next: the disk follows.
        EXPECT_TRUE(store->DeleteKey("Money"));
        // Reserving before the frame ends must not cancel the pending delete, or the old row with
        // 0 would stay on disk.
        store->ReserveKey("Money");
        ASSERT_TRUE(FrameCommitted(*store));
        EXPECT_FALSE(raw.Value("Money"));
        store->SetInt("Money", 25);
        ASSERT_TRUE(FrameCommitted(*store));
    }
    auto store = OpenStore(dir);
    EXPECT_EQ(store->GetInt("Money"), 25);
    EXPECT_EQ(store->Size(), 2u);
}

TEST(ProfileStoreTest, InMemoryStoreWorksButSaysItSavesNothing) {
    auto store = ProfileStore::CreateInMemory();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->Save()) << "nothing written, nothing lost";
    store->SetInt("Money", 3);
    EXPECT_EQ(store->GetInt("Money"), 3);
    EXPECT_FALSE(store->EndFrame());
    EXPECT_FALSE(store->Save());
    // Code that waits for its ticket before going on would otherwise never finish on a store
    // without a file.
    EXPECT_TRUE(store->IsCommitted(store->CommitTicket())) << "nothing to wait for";
}

// A disk that takes its time: the writer thread's commit is held at a gate the test opens.
TEST(ProfileStoreTest, FramesNeverWaitForASlowDiskAndCommitsAreHeardOnlyOnceDurable) {
    TempDir dir;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool open = false;
    std::vector<uint64_t> heard; // outlives the store, whose closing save still reports
    // Runs on the writer thread before a commit. The flag stays true once set, so later commits,
    // including the closing save, pass straight through.
    ProfileOpenResult opened = ProfileStore::Open({.directory = dir.path(), .beforeCommit = [&] {
        std::unique_lock lock(gateMutex);
        gateChanged.wait(lock, [&] { return open; });
    }});
    ASSERT_EQ(opened.status, ProfileOpenStatus::Ready) << opened.message;
    ProfileStore& store = *opened.store;
    RawProfile raw(store.FilePath());
    store.SetCommitObserver([&](uint64_t ticket) { heard.push_back(ticket); });

    // A mission's pay, the scene load's save point and more frames, all while the disk is stuck.
    // Each of them must stay within a 120 Hz frame (8.3 ms) for the store's sake.
    std::chrono::steady_clock::duration slowest{};
    // Passes on the call's own result and keeps the worst time seen, so one slow call among the 32
    // is enough to fail the limit.
    auto timed = [&](auto&& call) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = call();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        return ok;
    };
    store.SetInt("Money", 140);
    // Taken after the write but before the frame ends, so it names the commit that will carry the
    // pay.
    const uint64_t pay = store.CommitTicket();
    EXPECT_TRUE(timed([&] { return store.EndFrame(); }));
    EXPECT_TRUE(timed([&] { return store.RequestSavePoint(); }));
    for (int frame = 1; frame <= 30; ++frame) {
        store.SetInt("GamesPlayed", frame);
        store.SetText("Name", std::string(static_cast<size_t>(frame), 'n'));
        EXPECT_TRUE(timed([&] { return store.EndFrame(); }));
    }
    EXPECT_LT(slowest, std::chrono::microseconds(8300)) << "a frame waited on the disk";
    EXPECT_FALSE(store.IsCommitted(pay));
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(raw.Value("Money"));

    {
        // The flag changes under the mutex, so the writer cannot miss the wake-up between testing
        // it and going to sleep.
        std::lock_guard lock(gateMutex);
        open = true;
    }
    gateChanged.notify_all();
    for (int i = 0; i < 5000 && !store.IsCommitted(pay); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(store.IsCommitted(pay));
    EXPECT_EQ(raw.Value("Money"), "140") << "committed means on disk";
    EXPECT_TRUE(heard.empty()) << "the observer hears on the main thread, at a frame's end";
    EXPECT_TRUE(store.Save());
    // Fatal on failure, because back() on an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    // At least, not equal: later frames may have been committed by the time Save reports.
    EXPECT_GE(heard.back(), pay);
    EXPECT_FALSE(store.HasUnsavedChanges());
    // The frames that queued up behind the stuck commit merged: the last of each key landed.
    EXPECT_EQ(raw.Value("GamesPlayed"), "30");
    EXPECT_EQ(raw.Value("Name"), "'" + std::string(30, 'n') + "'");
}

} // namespace
} // namespace kestrel
