#pragma once
// The player's profile: a key-value store of 32-bit integers, 32-bit floats and texts.
//
// Reads come from a cache loaded at open, so they never touch the disk. Writes change the cache at
// once and are written to the SQLite file in one transaction by the next EndFrame (or Save), so a
// frame waits on at most one small transaction and a crash loses at most the last frame's writes.
// When the file cannot be written the store keeps working on the cache and says so once in the log.
// Single-threaded: use it from the main thread only.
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

struct ProfileStoreOptions {
    /// The profile directory (see ResolveProfileDir); created when missing.
    std::filesystem::path directory;
    /// How long to wait for another process to let go of the profile before giving up.
    std::chrono::milliseconds lockWait{2000};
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

    /// Call once at the end of every frame: writes this frame's changes, if any, in one transaction.
    /// After a failed write it waits a second before trying again, so a broken disk costs the frames
    /// nothing. False when changes are still not on disk.
    bool EndFrame();
    /// A save point (explicit save, scene load, quit): writes pending changes now, retrying even
    /// after a recent failure, and folds the write-ahead log into the file. True when every change
    /// so far is on disk; false when running on the cache only or the write failed.
    bool Save();

    bool HasUnsavedChanges() const { return clearAllPending_ || !dirty_.empty() || !deleted_.empty(); }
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
    void ReportWriteFault(const std::string& message);
    void KeepRoomForFlush();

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
    std::vector<ProfileChange> batch_;           // reused by every flush
    bool clearAllPending_ = false;

    std::unique_ptr<ProfileDatabase> db_; // null or read-only when running on the cache only
    ProfileLock lock_;
    std::filesystem::path file_;
    std::string notice_;
    bool faultReported_ = false;
    std::chrono::steady_clock::time_point retryAfter_{};
};

} // namespace kestrel
