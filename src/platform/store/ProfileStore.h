#pragma once
// The player's profile: a key-value store of 32-bit integers, 32-bit floats and texts.
//
// Reads come from a cache loaded at open, so they never touch the disk. Writes change the cache at
// once; the next EndFrame hands them to the store's writer thread, which commits them in one
// transaction, so no frame waits on the disk and a crash loses at most what was not yet committed.
// A commit is durable against the process dying once it returns (WAL, synchronous NORMAL); callers
// that must not show a value before that ask with CommitTicket and IsCommitted.
// When the file cannot be written the store keeps working on the cache and says so once in the log.
// Use it from the main thread only; the writer thread is the store's own business.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/ProfileLock.h"
#include "platform/store/ProfileValue.h"

namespace kestrel {

class ProfileDatabase;
class ProfileStore;
class ProfileWriter;

struct ProfileStoreOptions {
    /// The profile directory (see ResolveProfileDir); created when missing.
    std::filesystem::path directory;
    /// How long to wait for another process to let go of the profile before giving up.
    std::chrono::milliseconds lockWait{2000};
    /// Runs on the writer thread before each commit; empty: nothing. Tests make the disk slow with it.
    std::function<void()> beforeCommit{};
};

enum class ProfileOpenStatus {
    Ready,     ///< opened (or created) and saving
    Recovered, ///< the old file was damaged, set aside, and a fresh profile started; see the notice
    CacheOnly, ///< running on the cache only: changes this session are not saved (message says why)
    InUse,     ///< another process holds the profile; no store was made
};

struct ProfileOpenResult {
    std::unique_ptr<ProfileStore> store; ///< null only for InUse
    ProfileOpenStatus status = ProfileOpenStatus::Ready;
    std::string message; ///< one line for the log or the terminal; empty when Ready
};

class ProfileStore {
public:
    /// Opens the profile in options.directory. Never throws; see ProfileOpenStatus for the outcomes.
    static ProfileOpenResult Open(const ProfileStoreOptions& options);
    /// A store that never touches the disk (tools and tests).
    static std::unique_ptr<ProfileStore> CreateInMemory();

    /// Writes whatever is still pending (as Save does) before closing.
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    /// The value of key, or fallback when the key is absent or holds another type.
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetText(std::string_view key, std::string_view fallback = {}) const;
    /// The stored value whatever its type; null when absent. Valid until the next write.
    const ProfileValue* Find(std::string_view key) const;

    /// Stores value under key, replacing any value of any type. Setting the value a key already
    /// holds writes nothing.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetText(std::string_view key, std::string_view value);
    void Set(std::string_view key, ProfileValue value);
    /// Hears every write that changes a value (debug logs); empty: none.
    void SetWriteObserver(std::function<void(std::string_view key, const ProfileValue& value)> observer) {
        writeObserver_ = std::move(observer);
    }

    /// Makes room for key without giving it a value, so the first write of it (a mission's pay into a
    /// fresh profile) allocates nothing. The key still reads as absent and nothing reaches the disk.
    void ReserveKey(std::string_view key);

    /// True when key holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// Removes key; false when it was not there.
    bool DeleteKey(std::string_view key);
    /// Removes every key.
    void DeleteAll();
    /// Calls visit for every key and value, in byte order of the keys.
    void ForEach(const std::function<void(std::string_view key, const ProfileValue& value)>& visit) const;
    /// How many keys hold a value.
    size_t Size() const { return size_; }

    /// Call once at the end of every frame: hands this frame's changes, if any, to the writer thread,
    /// which commits them in one transaction, and tells the commit observer of commits since the last
    /// frame. Never waits on the disk. After a failed write the thread tries again each second. False
    /// when running on the cache only or while the last write failed.
    bool EndFrame();
    /// EndFrame that also folds the write-ahead log into the file after the commit (a scene load),
    /// still without waiting.
    bool RequestSavePoint();
    /// A save point that waits (explicit save, quit, tools): hands over pending changes, retries a
    /// failed write at once, folds the log into the file, and blocks until that is done. True when
    /// every change so far is on disk; false when running on the cache only or the write failed.
    bool Save();

    bool HasUnsavedChanges() const;

    /// The commit that will hold every write made so far; IsCommitted says when it is durable.
    /// Always committed when the store cannot save at all (in memory, read-only): nothing to wait for.
    uint64_t CommitTicket() const;
    bool IsCommitted(uint64_t ticket) const;
    /// Hears, on the main thread at a frame's end, each time commits have become durable, with the
    /// ticket of the latest; empty: none.
    void SetCommitObserver(std::function<void(uint64_t ticket)> observer) { commitObserver_ = std::move(observer); }
    /// False when changes cannot reach the disk this session (in-memory, read-only, unreadable file).
    bool IsPersistent() const;
    /// The message for the player about what happened to their profile at open (a damaged file set
    /// aside), or empty. Returns it once, so the UI shows it once.
    std::string TakePlayerNotice();
    /// The database file; empty for an in-memory store.
    const std::filesystem::path& FilePath() const { return file_; }

private:
    ProfileStore();
    bool Flush(bool savePoint);
    void Fill(ProfileEntries&& loaded);
    void StartWriter(std::function<void()> beforeCommit);
    void ReportCommits();
    void KeepRoomForFlush();
    bool HasChangesToHand() const { return clearAllPending_ || !dirty_.empty() || !deleted_.empty(); }

    struct Cached {
        ProfileValue value;
        bool dirty = false;  // changed since the last successful write, and listed in dirty_
        bool present = true; // false for a reserved key that holds no value yet
    };
    using Cache = std::map<std::string, Cached, std::less<>>;

    // The write path is what every frame pays for, so it allocates nothing in the steady state: a set
    // marks its cache entry and lists it once; the flush reads values straight from the cache. The
    // lists keep room for every key there is, grown only where a key is added or deleted.
    Cache cache_;
    size_t size_ = 0; // entries of cache_ that hold a value
    std::vector<Cache::iterator> dirty_;
    std::function<void(std::string_view, const ProfileValue&)> writeObserver_;
    std::set<std::string, std::less<>> deleted_; // keys to remove from the file; never also in dirty_
    bool clearAllPending_ = false;
    std::function<void(uint64_t)> commitObserver_;
    uint64_t reportedCommit_ = 0;

    std::unique_ptr<ProfileDatabase> db_; // null or read-only when running on the cache only
    // Declared after db_, so it stops (having written everything) before the connection closes.
    // Null when running on the cache only.
    std::unique_ptr<ProfileWriter> writer_;
    ProfileLock lock_;
    std::filesystem::path file_;
    std::string notice_;
};

} // namespace kestrel
