// The profile store against plain SQLite doing the same work: 10,000 integer sets with one flush per
// 16 sets (a frame's worth), same file settings, same transactions, measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/store/ProfileStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A multiple of kSetsPerFlush: 10000 / 16 gives exactly 625 flushes. With a remainder, RunStore
// would leave its last sets unflushed while RunRaw would run past kSets to fill its last batch.
constexpr int kSets = 10000;
constexpr int kSetsPerFlush = 16;
// More keys than sets in a flush, so the 16 keys of a batch are all different; after the first 256
// sets each further one overwrites an existing key.
constexpr int kKeys = 256;
// Odd, so the median ratio is one measured pair.
constexpr int kTrials = 21;

struct Trial {
    double totalMs = 0;
    // One sample per flush, 625 in a full trial.
    std::vector<double> flushUs;
};

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back(fmt::format("Key{}", i));
    return keys;
}

// Times the whole loop for the total, but only EndFrame for the flush samples, so the cost of
// SetInt shows in the total alone. Needs a fresh directory, as RunRaw does, for both to start from
// an empty table.
Trial RunStore(const fs::path& dir, const std::vector<std::string>& keys) {
    Trial trial;
    kestrel::ProfileOpenResult opened = kestrel::ProfileStore::Open({.directory = dir});
    if (opened.status != kestrel::ProfileOpenStatus::Ready) {
        fmt::print(stderr, "cannot open the store: {}\n", opened.message);
        std::exit(1);
    }
    kestrel::ProfileStore& store = *opened.store;
    auto start = Clock::now();
    for (int i = 0; i < kSets; ++i) {
        store.SetInt(keys[static_cast<size_t>(i % kKeys)], i);
        // First true at i = 15, after 16 sets.
        if ((i + 1) % kSetsPerFlush == 0) {
            auto t0 = Clock::now();
            // A failed flush ends the run, so it never enters the figures as a fast one.
            if (!store.EndFrame()) std::exit(1);
            trial.flushUs.push_back(Us(Clock::now() - t0));
        }
    }
    trial.totalMs = Us(Clock::now() - start) / 1000.0;
    return trial;
}

// Accepts DONE and ROW besides OK because sqlite3_step reports success with those; anything else
// prints the connection's last error and exits.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fmt::print(stderr, "{}: {}\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// What a careful hand-written SQLite user would do: the store's file settings and table, prepared
// statements, and the frame's upserts in one transaction.
Trial RunRaw(const fs::path& dir, const std::vector<std::string>& keys) {
    Trial trial;
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2((dir / "raw.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db,
          "open");
    Check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                       "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;",
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt *begin = nullptr, *commit = nullptr, *upsert = nullptr;
    Check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr), db, "prepare");
    Check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr), db, "prepare");
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET type=excluded.type, value=excluded.value",
                             -1, &upsert, nullptr),
          db, "prepare");
    // The reset makes the statement ready for its next run; without it the next round of binds on
    // the upsert would be refused.
    auto step = [db](sqlite3_stmt* s) {
        Check(sqlite3_step(s), db, "step");
        sqlite3_reset(s);
    };

    auto start = Clock::now();
    for (int i = 0; i < kSets; i += kSetsPerFlush) {
        // This sample spans the whole transaction, binds and upserts included, where RunStore's
        // covers EndFrame alone; the totals are the figures that span the same work.
        auto t0 = Clock::now();
        step(begin);
        for (int j = i; j < i + kSetsPerFlush; ++j) {
            const std::string& key = keys[static_cast<size_t>(j % kKeys)];
            // SQLITE_STATIC makes SQLite read the key's bytes in place without a copy, which holds
            // because keys outlives every step.
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, 1);
            sqlite3_bind_int(upsert, 3, j);
            step(upsert);
        }
        step(commit);
        trial.flushUs.push_back(Us(Clock::now() - t0));
    }
    trial.totalMs = Us(Clock::now() - start) / 1000.0;
    // Statements go before the connection, since sqlite3_close refuses to close while any is
    // unfinalized.
    for (sqlite3_stmt* s : {begin, commit, upsert}) sqlite3_finalize(s);
    sqlite3_close(db);
    return trial;
}

// Takes its own copy, so sorting leaves the caller's order alone. Values must not be empty, or
// size() - 1 wraps around.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank without interpolating: 13125 pooled flushes at p = 0.99 give
    // 12992.76 + 0.5, cut to index 12993.
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

} // namespace

int main() {
    // The process id keeps runs at the same time out of each other's files.
    fs::path root = fs::temp_directory_path() / fmt::format("kestrel-bench-store-{}", ::getpid());
    const auto keys = Keys();
    std::vector<double> oursTotal, rawTotal, ratios, oursFlush, rawFlush;
    for (int trial = 0; trial < kTrials; ++trial) {
        // New directories for each trial, because RunRaw's CREATE TABLE fails on a file that
        // already has the table.
        fs::path oursDir = root / fmt::format("ours{}", trial), rawDir = root / fmt::format("raw{}", trial);
        fs::create_directories(oursDir);
        fs::create_directories(rawDir);
        // Alternate which goes first so neither always meets a warm or a cold cache.
        Trial ours, raw;
        if (trial % 2 == 0) {
            ours = RunStore(oursDir, keys);
            raw = RunRaw(rawDir, keys);
        } else {
            raw = RunRaw(rawDir, keys);
            ours = RunStore(oursDir, keys);
        }
        oursTotal.push_back(ours.totalMs);
        rawTotal.push_back(raw.totalMs);
        ratios.push_back(ours.totalMs / raw.totalMs);
        // Flush samples of all trials are pooled, so the percentiles describe 21 × 625 flushes and
        // not one run.
        oursFlush.insert(oursFlush.end(), ours.flushUs.begin(), ours.flushUs.end());
        rawFlush.insert(rawFlush.end(), raw.flushUs.begin(), raw.flushUs.end());
    }
    std::error_code ec;
    // The error_code overload does not throw, so a failed cleanup cannot cost the results.
    fs::remove_all(root, ec);

    // Other work on the machine only ever adds time, so the fastest of many runs is the truest
    // figure for each side; the median of the back-to-back pair ratios is shown as a cross-check.
    double ours = *std::min_element(oursTotal.begin(), oursTotal.end());
    double raw = *std::min_element(rawTotal.begin(), rawTotal.end());
    fmt::print("store_flush: {} sets, a flush per {} sets, best of {} paired runs\n", kSets, kSetsPerFlush, kTrials);
    fmt::print("  store  total {:.2f} ms  flush p50 {:.1f} us  p99 {:.1f} us\n", ours, Percentile(oursFlush, 0.5),
               Percentile(oursFlush, 0.99));
    fmt::print("  sqlite total {:.2f} ms  flush p50 {:.1f} us  p99 {:.1f} us\n", raw, Percentile(rawFlush, 0.5),
               Percentile(rawFlush, 0.99));
    fmt::print("  median pair ratio {:.3f}\n", Median(ratios));
    fmt::print("p99 store_flush_us {:.1f}\n", Percentile(oursFlush, 0.99));
    // Divides the two minimums, which may come from different trials, unlike the pair ratios
    // above.
    fmt::print("ratio store_flush {:.3f}\n", ours / raw);
    return 0;
}
