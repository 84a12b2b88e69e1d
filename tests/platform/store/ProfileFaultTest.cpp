/*
 * Opens ProfileStore on profiles that are damaged, too new, partly unreadable or impossible to
 * write, and checks the status it reports, what the player and the log are told, and which bytes
 * remain on disk. Each test works in its own TempDir, and RawProfile edits or reads the database
 * without going through the store. A store is closed before its directory is opened again or its
 * file is edited, since closing is also what writes pending changes. LogCapture and NoRoomToWrite
 * take effect for as long as they are in scope.
 */
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/ProfileStore.h"
#include "support/TempDir.h"
#include "RawProfile.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using test::RawProfile;
using test::TempDir;

// The lock wait is cut to 100 ms, so a lock still held by mistake costs a test little time.
ProfileOpenResult OpenAt(const fs::path& dir) {
    return ProfileStore::Open({.directory = dir, .lockWait = std::chrono::milliseconds(100)});
}

// Collects the log's warnings and errors while alive.
class LogCapture {
public:
    LogCapture() {
        // The observer captures this, so the destructor has to remove it before lines goes away.
        id_ = log::AddObserver([this](log::Level level, std::string_view text) {
            if (level >= log::Level::Warning) lines.emplace_back(text);
        });
    }
    ~LogCapture() { log::RemoveObserver(id_); }
    // Counts lines, not occurrences: a line that holds the needle twice adds one.
    int Count(std::string_view needle) const {
        int n = 0;
        for (const auto& line : lines) n += line.find(needle) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

std::string ReadFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so the bytes are flushed and the file is closed by the end of the
    // statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // A write-ahead log may be set aside next to its database; leaving out names ending in
        // -wal keeps the pair counted as one copy.
        if (name.starts_with("profile.db.corrupt-") && !name.ends_with("-wal")) found.push_back(entry.path());
    }
    return found;
}

// A profile big enough to span many pages, folded into the main file so truncating it bites.
void WriteBigProfile(const fs::path& dir) {
    auto store = OpenAt(dir).store;
    for (int i = 0; i < 400; ++i) store->SetText("key" + std::to_string(i), std::string(100, 'x'));
    // A failed ASSERT returns from this helper only, so the calling test would carry on.
    ASSERT_TRUE(store->Save());
}

TEST(ProfileFaultTest, DamagedFileIsSetAsideAndAFreshProfileStarts) {
    struct Case {
        const char* name;
        // Receives an empty directory and must leave a profile.db in it.
        std::function<void(const fs::path& dir)> damage;
    };
    const Case cases[] = {
        {"not a database", [](const fs::path& dir) { WriteFile(dir / "profile.db", "Money=135\nGold=3\n"); }},
        {"truncated header",
         [](const fs::path& dir) {
             WriteBigProfile(dir);
             // An SQLite header takes 100 bytes, so 50 cuts it short.
             fs::resize_file(dir / "profile.db", 50);
         }},
        {"truncated body",
         [](const fs::path& dir) {
             WriteBigProfile(dir);
             // The header survives here, so the damage shows only in the missing pages behind it.
             fs::resize_file(dir / "profile.db", fs::file_size(dir / "profile.db") / 2);
         }},
        {"another program's tables",
         [](const fs::path& dir) { RawProfile(dir / "profile.db").Exec("CREATE TABLE scores(a, b)"); }},
        {"entries without a value column",
         [](const fs::path& dir) {
             RawProfile raw(dir / "profile.db");
             // The version row is valid, which leaves the missing value column as the only fault.
             raw.Exec("CREATE TABLE meta(name, value); INSERT INTO meta VALUES('schema_version', 1);"
                      "CREATE TABLE entries(key, type)");
         }},
        {"no schema version",
         [](const fs::path& dir) {
             RawProfile raw(dir / "profile.db");
             // Both tables have the right columns, but meta holds no row that gives a version.
             raw.Exec("CREATE TABLE meta(name, value); CREATE TABLE entries(key, type, value)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.damage(dir.path());
        // Read before the store opens, since the kept copy must match these bytes exactly.
        std::string damaged = ReadFile(dir.path() / "profile.db");
        LogCapture log;

        ProfileOpenResult opened = OpenAt(dir.path());
        ASSERT_EQ(opened.status, ProfileOpenStatus::Recovered) << opened.message;
        ASSERT_TRUE(opened.store);
        std::string notice = opened.store->TakePlayerNotice();
        EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
        EXPECT_EQ(notice.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(opened.store->TakePlayerNotice(), "") << "shown once";
        EXPECT_GE(log.Count("damaged"), 1);

        auto copies = CorruptCopies(dir.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(notice.find(copies[0].filename().string()), std::string::npos) << "names the kept file";
        EXPECT_TRUE(ReadFile(copies[0]) == damaged) << "the old bytes are kept as they were";

        EXPECT_TRUE(opened.store->Size() == 0u);
        opened.store->SetInt("Money", 135);
        EXPECT_TRUE(opened.store->Save());
        opened.store.reset();
        ProfileOpenResult again = OpenAt(dir.path());
        // Ready and not Recovered: the replacement file is sound, so the recovery happens only
        // once.
        EXPECT_EQ(again.status, ProfileOpenStatus::Ready) << again.message;
        EXPECT_EQ(again.store->GetInt("Money"), 135);
    }
}

TEST(ProfileFaultTest, EmptyFileIsAFreshProfileNotADamagedOne) {
    TempDir dir;
    // SQLite takes a file of zero bytes for a new, empty database, so there is nothing to set
    // aside.
    WriteFile(dir.path() / "profile.db", "");
    ProfileOpenResult opened = OpenAt(dir.path());
    EXPECT_EQ(opened.status, ProfileOpenStatus::Ready) << opened.message;
    EXPECT_TRUE(CorruptCopies(dir.path()).empty());
}

TEST(ProfileFaultTest, NewerProfileIsReadButNeverWritten) {
    TempDir dir;
    {
        // Nothing calls Save here; the store writes the change when the block ends and destroys
        // it.
        auto store = OpenAt(dir.path()).store;
        store->SetInt("Money", 50);
    }
    // The schema in use is version 1, so 2 poses as a profile from a later one.
    RawProfile(dir.path() / "profile.db").Exec("UPDATE meta SET value = 2 WHERE name = 'schema_version'");

    ProfileOpenResult opened = OpenAt(dir.path());
    EXPECT_EQ(opened.status, ProfileOpenStatus::CacheOnly);
    EXPECT_NE(opened.message.find("newer"), std::string::npos) << opened.message;
    EXPECT_EQ(opened.store->GetInt("Money"), 50);
    opened.store->SetInt("Money", 1);
    EXPECT_FALSE(opened.store->Save());
    // Closing normally writes pending changes, so the raw check waits until after it to prove that
    // the 1 never reached the file.
    opened.store.reset();

    RawProfile raw(dir.path() / "profile.db");
    EXPECT_EQ(raw.Value("Money"), "50");
    EXPECT_EQ(raw.Text("SELECT value FROM meta WHERE name = 'schema_version'"), "2");
    EXPECT_TRUE(CorruptCopies(dir.path()).empty());
}

TEST(ProfileFaultTest, RowsWithoutAValueOfTheirTypeAreLeftOut) {
    TempDir dir;
    // The result is a temporary, so the store closes, and saves, at the end of this statement.
    OpenAt(dir.path()).store->SetInt("Money", 7);
    // One row for each way to fail: a type the store does not know, text under the integer type,
    // and 5000000000, which is beyond the 2147483647 a 32-bit int can hold.
    RawProfile(dir.path() / "profile.db")
        .Exec("INSERT INTO entries VALUES('BadType', 9, 1), ('IntAsText', 1, 'x'), ('Huge', 1, 5000000000)");
    LogCapture log;
    ProfileOpenResult opened = OpenAt(dir.path());
    EXPECT_EQ(opened.status, ProfileOpenStatus::Ready);
    EXPECT_EQ(opened.store->Size(), 1u);
    EXPECT_EQ(opened.store->GetInt("Money"), 7);
    // The three rows share one log line that gives their number.
    EXPECT_EQ(log.Count("3 entries"), 1);
}

TEST(ProfileFaultTest, UnusableDirectoryLeavesTheGameRunningOnTheCache) {
    TempDir dir;
    // A regular file in the middle of the path stops the directory from being created even for
    // root, which permissions would not do.
    fs::path notADir = dir.path() / "file";
    WriteFile(notADir, "x");
    LogCapture log;
    ProfileOpenResult opened = OpenAt(notADir / "kestrel");
    ASSERT_EQ(opened.status, ProfileOpenStatus::CacheOnly);
    ASSERT_TRUE(opened.store);
    EXPECT_FALSE(opened.store->IsPersistent());
    opened.store->SetInt("Money", 3);
    EXPECT_EQ(opened.store->GetInt("Money"), 3);
    EXPECT_FALSE(opened.store->EndFrame());
    EXPECT_FALSE(opened.store->Save());
    // EndFrame and Save both failed above, yet the log holds a single line.
    EXPECT_EQ(log.Count("cannot be saved"), 1) << "logged once, not per frame";
}

// Runs either directly in the test or in a forked child, so it reports through EXPECT and leaves
// the exit code to its caller. The user running it must own dir in order to change its
// permissions.
void ReadOnlyDirectoryScenario(const fs::path& dir) {
    OpenAt(dir).store->SetInt("Money", 135);
    // Read and execute still allow listing and opening, but no file can be created in the
    // directory.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    ProfileOpenResult opened = OpenAt(dir);
    EXPECT_EQ(opened.status, ProfileOpenStatus::CacheOnly) << opened.message;
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.store->GetInt("Money"), 135) << "what the file holds is still shown";
    opened.store->SetInt("Money", 1);
    EXPECT_EQ(opened.store->GetInt("Money"), 1);
    EXPECT_FALSE(opened.store->Save());
    opened.store.reset();
    // Gives write permission back so that the directory's contents can be deleted afterwards.
    fs::permissions(dir, fs::perms::owner_all);
}

TEST(ProfileFaultTest, ReadOnlyDirectoryStillShowsTheStoredProfile) {
    TempDir dir;
    if (geteuid() != 0) {
        ReadOnlyDirectoryScenario(dir.path());
        return;
    }
    // Root writes through any permission, so run the scenario as an unprivileged user in a child.
    constexpr uid_t kNobody = 65534;
    // The child has to own the directory to store the first profile and then change the
    // permissions.
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit code 3 is kept for this case so that the parent can skip instead of fail.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
        ReadOnlyDirectoryScenario(dir.path());
        // Failures recorded in the child stay in its own memory, so the exit code carries the
        // verdict. _exit runs no destructors, which keeps the child from deleting the TempDir the
        // parent still owns.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, so a crash is not mistaken for a result.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

// Makes every write to a regular file fail with EFBIG, as a full disk would, and works as root too.
class NoRoomToWrite {
public:
    NoRoomToWrite() {
        // By default SIGXFSZ kills the process, so it is ignored before the limit drops; the write
        // then returns an error instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit none = saved_;
        // Only the soft limit drops. The hard limit stays, so a process without privileges can
        // raise the soft one again.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomToWrite() {
        // The limit is restored before the handler, so no write can raise the signal while the
        // limit is still zero. Both settings apply to the whole process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(ProfileFaultTest, WriteFailureIsLoggedOnceAndRetriedUntilItWorks) {
    TempDir dir;
    auto store = OpenAt(dir.path()).store;
    store->SetInt("Money", 1);
    ASSERT_TRUE(store->EndFrame());
    // Starts after the first successful write, so it sees only what the failures log.
    LogCapture log;
    {
        NoRoomToWrite full;
        store->SetInt("Money", 2);
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->EndFrame()) << "frames hear that the writer is failing";
        // A second change, made while writes are already failing, must be kept for the retry as
        // well.
        store->SetText("Name", "kept");
        EXPECT_FALSE(store->EndFrame());
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(store->GetInt("Money"), 2) << "the cache keeps the change";
        EXPECT_TRUE(store->HasUnsavedChanges());
    }
    // Two Save and two EndFrame calls failed in the block, but only one line was logged.
    EXPECT_EQ(log.Count("could not be saved"), 1);
    // Nothing is set again: the same store retries the changes it held back.
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(store->HasUnsavedChanges());
    store.reset();

    auto reopened = OpenAt(dir.path());
    EXPECT_EQ(reopened.status, ProfileOpenStatus::Ready);
    // Read back through a new store, so both values must come from the file and not from the old
    // cache.
    EXPECT_EQ(reopened.store->GetInt("Money"), 2);
    EXPECT_EQ(reopened.store->GetText("Name"), "kept");
}

} // namespace
} // namespace kestrel
