#pragma once
// The profile's SQLite file: opening and checking it, loading every entry and writing a batch of
// changes as one transaction. Knows nothing of caching or when to flush; ProfileStore decides that.
#include <chrono>
#include <filesystem>
#include <span>
#include <string>

#include "platform/store/ProfileValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrel {

class ProfileDatabase {
public:
    /// Bumped when the layout changes; Open migrates older files step by step.
    static constexpr int64_t kSchemaVersion = 1;

    enum class Status {
        Ok,
        Corrupt,     ///< not a database, damaged, or not our tables: set it aside and start again
        NewerSchema, ///< written by a later build: read it if possible, never write it
        IoError,     ///< cannot be opened for writing (read-only place, full disk, ...)
    };
    struct Outcome {
        Status status = Status::Ok;
        std::string message;
    };

    ProfileDatabase() = default;
    ~ProfileDatabase();
    ProfileDatabase(const ProfileDatabase&) = delete;
    ProfileDatabase& operator=(const ProfileDatabase&) = delete;

    /// Opens or creates the file for writing in WAL mode, checks it, and creates or migrates the tables.
    /// busyWait bounds how long SQLite waits on another connection's lock.
    Outcome Open(const std::filesystem::path& file, std::chrono::milliseconds busyWait);
    /// Opens an existing file only to read it, for when it cannot be written. Never changes the file.
    Outcome OpenReadOnly(const std::filesystem::path& file);

    /// Every stored entry. Rows that do not hold a value of their type are left out and counted in
    /// skipped. A Corrupt or IoError outcome means nothing could be read.
    Outcome LoadAll(ProfileEntries& out, int& skipped);

    /// One transaction: first every key removed when clearAll, then each change applied in order.
    /// On failure nothing of the batch is stored.
    Outcome Write(bool clearAll, std::span<const ProfileChange> changes);

    /// Copies the write-ahead log into the main file when nobody is reading; keeps the log short.
    void Checkpoint();

    bool IsOpen() const { return db_ != nullptr; }
    bool IsWritable() const { return db_ != nullptr && upsert_ != nullptr; }
    void Close();

private:
    Outcome Fail(int rc, const char* what);
    Outcome Exec(const char* sql);
    Outcome CheckSchema(bool& fresh);
    Outcome CreateSchema();
    Outcome PrepareWrites();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
};

} // namespace kestrel
