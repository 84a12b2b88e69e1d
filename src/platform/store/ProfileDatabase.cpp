/*
 * Keeps the profile's entries in one SQLite file and turns SQLite failures into a Status that
 * separates a damaged file from one that merely cannot be used. Open does its checks first, then
 * switches to WAL, creates the tables in an empty file and prepares the statements that Write
 * reuses. Those statements also mark the connection as writable: after OpenReadOnly they are null,
 * so Write refuses and Checkpoint does nothing, while LoadAll works either way. Both ways of
 * opening close an earlier connection first.
 */
#include "platform/store/ProfileDatabase.h"

#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <set>
#include <sqlite3.h>

#include "platform/store/SqliteMemoryPool.h"

namespace kestrel {

namespace {

// Extended result codes put detail above the low byte, so only that byte is compared:
// SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Statement holder for one-off queries; the hot-path statements live in the class.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
    // When preparing fails stmt stays null, which sqlite3_finalize accepts, so callers need only
    // test rc before stepping.
    Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// The text is fetched before its length because the fetch may convert the value and change its
// byte count. NULL becomes an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// A path inside a file: URI, which treats '?', '#' and '%' specially.
std::string FileUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    // Bytes are taken as unsigned because isalnum is undefined for negative values. A '?' in a
    // folder name becomes %3F and so cannot start the query part early.
    for (unsigned char c : file.string()) {
        bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        uri += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    // With immutable=1 SQLite skips locking and change detection, and so needs no side files.
    return uri + "?immutable=1";
}

} // namespace

ProfileDatabase::~ProfileDatabase() { Close(); }

void ProfileDatabase::Close() {
    // Statements go before the connection, since sqlite3_close refuses to close while one is left.
    // Setting them to null also makes IsWritable false.
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

ProfileDatabase::Outcome ProfileDatabase::Fail(int rc, const char* what) {
    // sqlite3_errmsg describes the connection's latest call, so Fail has to run before anything
    // else uses db_.
    std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return {IsCorruption(rc) ? Status::Corrupt : Status::IoError, fmt::format("{}: {}", what, detail)};
}

ProfileDatabase::Outcome ProfileDatabase::Exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, sql);
    return {};
}

ProfileDatabase::Outcome ProfileDatabase::Open(const std::filesystem::path& file,
                                               std::chrono::milliseconds busyWait) {
    InstallSqliteMemoryPool(); // before the first connection, so saving mid-mission stays off malloc
    Close();
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use one
    // ProfileDatabase at the same time.
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        Outcome out = Fail(rc, "open");
        Close();
        return out;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyWait.count()));
    // Asking for READWRITE can still succeed on a write-protected file, because SQLite then opens
    // it read-only; this catches that before any write is tried.
    if (sqlite3_db_readonly(db_, "main") == 1) return {Status::IoError, "the profile file is read-only"};

    // The first read of the header tells a database from any other file.
    if (Outcome out = Exec("SELECT count(*) FROM sqlite_master"); out.status != Status::Ok) return out;
    {
        // quick_check gives the single row "ok" for a sound file and otherwise one row per
        // problem, so the first row is enough to decide and to report.
        Statement check(db_, "PRAGMA quick_check");
        if (check.rc != SQLITE_OK) return Fail(check.rc, "check");
        rc = sqlite3_step(check.stmt);
        if (rc != SQLITE_ROW) return Fail(rc, "check");
        if (std::string verdict = ColumnText(check.stmt, 0); verdict != "ok")
            return {Status::Corrupt, "check: " + verdict};
    }
    // Everything up to here only read the file, so a file that is not ours is set aside untouched.
    bool fresh = false;
    if (Outcome out = CheckSchema(fresh); out.status != Status::Ok) return out;
    {
        Statement wal(db_, "PRAGMA journal_mode=WAL");
        if (wal.rc != SQLITE_OK) return Fail(wal.rc, "journal mode");
        rc = sqlite3_step(wal.stmt);
        if (rc != SQLITE_ROW) return Fail(rc, "journal mode");
        if (ColumnText(wal.stmt, 0) != "wal") return {Status::IoError, "the file cannot be put in WAL mode"};
    }
    // WAL with NORMAL sync: a commit survives a crash of the process and the file is never left
    // corrupt; only a power cut can take back the last commits, and save points sync at checkpoint.
    if (Outcome out = Exec("PRAGMA synchronous=NORMAL"); out.status != Status::Ok) return out;
    if (fresh) {
        if (Outcome out = CreateSchema(); out.status != Status::Ok) return out;
    }
    // Has to follow CreateSchema: preparing the upsert and the deletes fails while the entries
    // table does not exist.
    return PrepareWrites();
}

ProfileDatabase::Outcome ProfileDatabase::OpenReadOnly(const std::filesystem::path& file) {
    InstallSqliteMemoryPool();
    Close();
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_open_v2 does not read the file yet, so a query is needed to learn whether it is
    // readable. The schema is not checked here, which lets a newer file load as long as entries
    // still has the key, type and value columns.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A WAL file cannot be read in a directory where its side files cannot be made, unless SQLite
        // is told the file will not change under it, which holds here: nothing else may write it.
        Close();
        rc = sqlite3_open_v2(FileUri(file).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        Outcome out = Fail(rc, "open to read");
        Close();
        return out;
    }
    return {};
}

ProfileDatabase::Outcome ProfileDatabase::CreateSchema() {
    // WITHOUT ROWID keeps an entry in one b-tree, so a small write touches one page.
    const std::string create = fmt::format(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
        "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO meta(name, value) VALUES('schema_version', {});"
        "COMMIT;",
        kSchemaVersion);
    Outcome out = Exec(create.c_str());
    // sqlite3_exec stops at the first statement that fails, which can leave the transaction open;
    // rolling back removes any table already made, so the file still counts as fresh next time.
    if (out.status != Status::Ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return out;
}

// Only reads. A file without tables of its own sets fresh, which tells Open to create them; the
// value matters only when the outcome is Ok.
ProfileDatabase::Outcome ProfileDatabase::CheckSchema(bool& fresh) {
    fresh = false;
    std::set<std::string> tables;
    {
        Statement list(db_, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
        if (list.rc != SQLITE_OK) return Fail(list.rc, "schema");
        int rc;
        while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW) tables.insert(ColumnText(list.stmt, 0));
        if (rc != SQLITE_DONE) return Fail(rc, "schema");
    }
    if (tables.empty()) {
        fresh = true;
        return {};
    }
    // Extra tables are accepted; only a missing one makes the file foreign.
    if (!tables.count("meta") || !tables.count("entries"))
        return {Status::Corrupt, "the file holds other tables than a profile's"};

    int64_t version = 0;
    {
        Statement read(db_, "SELECT value FROM meta WHERE name='schema_version'");
        if (read.rc != SQLITE_OK) return {Status::Corrupt, "no schema version"};
        int rc = sqlite3_step(read.stmt);
        if (rc != SQLITE_ROW || sqlite3_column_type(read.stmt, 0) != SQLITE_INTEGER)
            return {Status::Corrupt, "no schema version"};
        version = sqlite3_column_int64(read.stmt, 0);
    }
    {
        std::set<std::string> columns;
        Statement info(db_, "PRAGMA table_info(entries)");
        if (info.rc != SQLITE_OK) return Fail(info.rc, "schema");
        while (sqlite3_step(info.stmt) == SQLITE_ROW) columns.insert(ColumnText(info.stmt, 1));
        // This comes before the version test, so a file from a later build is reported as newer
        // only if it kept these three columns. Additional columns do no harm.
        if (!columns.count("key") || !columns.count("type") || !columns.count("value"))
            return {Status::Corrupt, "the entries table has the wrong columns"};
    }
    if (version > kSchemaVersion)
        return {Status::NewerSchema, fmt::format("schema version {} is newer than this build's {}", version,
                                                 kSchemaVersion)};
    if (version < 1) return {Status::Corrupt, fmt::format("schema version {} is not valid", version)};
    // Version 1 is the first layout. A later version adds a Migrate step run after the switch to WAL,
    // oldest version first, each in its own transaction that also bumps schema_version.
    return {};
}

ProfileDatabase::Outcome ProfileDatabase::PrepareWrites() {
    struct Item {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    const Item items[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_, "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET type=excluded.type, value=excluded.value"},
        {&erase_, "DELETE FROM entries WHERE key=?1"},
        {&eraseAll_, "DELETE FROM entries"},
    };
    for (const Item& item : items) {
        // PERSISTENT tells SQLite that the statement will be kept for long, so it avoids tying up
        // the connection's small lookaside memory.
        int rc = sqlite3_prepare_v3(db_, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.stmt, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "prepare");
    }
    return {};
}

ProfileDatabase::Outcome ProfileDatabase::LoadAll(ProfileEntries& out, int& skipped) {
    skipped = 0;
    out.clear();
    if (!db_) return {Status::IoError, "not open"};
    Statement read(db_, "SELECT key, type, value FROM entries");
    if (read.rc != SQLITE_OK) return Fail(read.rc, "read");
    int rc;
    while ((rc = sqlite3_step(read.stmt)) == SQLITE_ROW) {
        std::string key = ColumnText(read.stmt, 0);
        auto type = ProfileTypeFromCode(sqlite3_column_int64(read.stmt, 1));
        // The stored type is read before any value call on this column, because its result is
        // undefined once SQLite has converted the value.
        int stored = sqlite3_column_type(read.stmt, 2);
        if (!type) {
            ++skipped;
            continue;
        }
        switch (*type) {
        case ProfileType::Int: {
            int64_t v = sqlite3_column_int64(read.stmt, 2);
            // A number outside 32 bits, such as 3000000000, is skipped and counted instead of
            // wrapping to a wrong value.
            if (stored != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
                v > std::numeric_limits<int32_t>::max()) {
                ++skipped;
                continue;
            }
            out.insert_or_assign(std::move(key), static_cast<int32_t>(v));
            break;
        }
        case ProfileType::Float:
            // SQLite keeps NaN as NULL, so NULL under the float type is how a stored NaN comes back.
            if (stored == SQLITE_NULL) {
                out.insert_or_assign(std::move(key), std::numeric_limits<float>::quiet_NaN());
            } else if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER) {
                // A whole number stored as an integer is taken too, so a row holding 3 loads as
                // 3.0f.
                out.insert_or_assign(std::move(key), static_cast<float>(sqlite3_column_double(read.stmt, 2)));
            } else {
                ++skipped;
            }
            break;
        case ProfileType::Text:
            if (stored != SQLITE_TEXT && stored != SQLITE_BLOB) {
                ++skipped;
                continue;
            }
            {
                // sqlite3_column_blob returns null for a zero-length blob, hence the "" below.
                // Taking the size from SQLite keeps zero bytes inside a text.
                auto* bytes = static_cast<const char*>(sqlite3_column_blob(read.stmt, 2));
                int size = sqlite3_column_bytes(read.stmt, 2);
                out.insert_or_assign(std::move(key), std::string(bytes ? bytes : "", static_cast<size_t>(size)));
            }
            break;
        }
    }
    if (rc != SQLITE_DONE) return Fail(rc, "read");
    return {};
}

ProfileDatabase::Outcome ProfileDatabase::Write(bool clearAll, std::span<const ProfileChange> changes) {
    if (!IsWritable()) return {Status::IoError, "the profile file is not open for writing"};
    auto step = [this](sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        // Reset at once: binding to a statement that has been stepped but not reset is an error.
        // The code from the step is the one returned.
        sqlite3_reset(stmt);
        return rc;
    };
    auto abandon = [&](int rc, const char* what) {
        Outcome out = Fail(rc, what);
        // Autocommit is off only inside a transaction. After a failed BEGIN there is nothing to
        // undo, and on some errors, such as a full disk, SQLite may have rolled back by itself.
        if (!sqlite3_get_autocommit(db_)) step(rollback_);
        return out;
    };

    // BEGIN IMMEDIATE takes the write lock now, so waiting for another connection happens here and
    // not halfway through the batch.
    int rc = step(begin_);
    if (rc != SQLITE_DONE) return abandon(rc, "begin");
    if (clearAll && (rc = step(eraseAll_)) != SQLITE_DONE) return abandon(rc, "clear");
    for (const ProfileChange& change : changes) {
        const ProfileValue* value = change.value;
        // A null value means delete, and deleting a key that is not there still succeeds. If a key
        // occurs twice, the later change wins.
        sqlite3_stmt* stmt = value ? upsert_ : erase_;
        // Every parameter is bound on each use, so old bindings never need clearing.
        sqlite3_bind_text(stmt, 1, change.key.data(), static_cast<int>(change.key.size()), SQLITE_STATIC);
        if (value) {
            // The enum's number is stored in the file and read back by ProfileTypeFromCode, so
            // renumbering ProfileType would misread existing profiles.
            sqlite3_bind_int(stmt, 2, static_cast<int>(TypeOf(*value)));
            if (auto* i = std::get_if<int32_t>(value)) {
                sqlite3_bind_int(stmt, 3, *i);
            } else if (auto* f = std::get_if<float>(value)) {
                // Every float fits a double exactly, so the cast back in LoadAll restores the same
                // value.
                sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            } else {
                const auto& text = std::get<std::string>(*value);
                // SQLITE_STATIC makes no copy: the key and text must stay alive until the step
                // below, and each later use binds anew first.
                sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        rc = step(stmt);
        if (rc != SQLITE_DONE) return abandon(rc, "write");
    }
    rc = step(commit_);
    if (rc != SQLITE_DONE) return abandon(rc, "commit");
    return {};
}

void ProfileDatabase::Checkpoint() {
    // PASSIVE waits for no one and copies what it can. The result is ignored because commits still
    // in the log remain valid.
    if (IsWritable()) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

} // namespace kestrel
