#pragma once
// Looks at a profile file with plain SQLite, behind the store's back, to see what really reached disk.
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace kestrel::test {

class RawProfile {
public:
    explicit RawProfile(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawProfile() { sqlite3_close(db_); }
    RawProfile(const RawProfile&) = delete;
    RawProfile& operator=(const RawProfile&) = delete;

    /// The first column of the first row as text, or empty when there is no row or the query fails.
    std::optional<std::string> Text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::optional<std::string> out;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = text ? text : "";
        }
        sqlite3_finalize(stmt);
        return out;
    }
    bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    /// The stored value of key as text, or empty when the row is not on disk.
    std::optional<std::string> Value(const std::string& key) {
        return Text("SELECT quote(value) FROM entries WHERE key = '" + key + "'");
    }
    int Count() { return std::stoi(Text("SELECT count(*) FROM entries").value_or("-1")); }

private:
    sqlite3* db_ = nullptr;
};

} // namespace kestrel::test
