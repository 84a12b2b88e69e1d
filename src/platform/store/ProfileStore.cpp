/*
 * Keeps the profile in a sorted map and passes changes on to a writer thread. Open takes the lock,
 * loads the database into cache_ and only then starts the writer; a failure on the way leaves a
 * store without one. Set and DeleteKey note a change in either dirty_ or deleted_, DeleteAll
 * replaces both lists with one flag, and Flush copies what is noted to the writer and resets it. A
 * null writer_ marks a store that cannot save, whose changes then stay pending in memory.
 */
#include "platform/store/ProfileStore.h"

#include <algorithm>
#include <ctime>
#include <fmt/format.h>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/ProfileDatabase.h"
#include "platform/store/ProfileDir.h"
#include "platform/store/ProfileWriter.h"

namespace kestrel {

namespace {

using Status = ProfileDatabase::Status;

// Local time as YYYYMMDD-HHMMSS: 15 characters and the terminator, well within the 32 bytes.
std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames the damaged file (and its write-ahead log, which belongs to it and must never be replayed
// into the fresh file) to profile.db.corrupt-<time>. Returns the new name, or empty on failure.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    std::string base = file.string() + ".corrupt-" + LocalStamp();
    fs::path target = base;
    std::error_code ec;
    // Two damaged files can get the same stamp, so a taken name is followed by base-2, then base-3
    // and so on.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = fmt::format("{}-{}", base, n);
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    fs::path wal = file.string() + "-wal";
    // SQLite finds a log by the database's name plus "-wal", so the log takes the new name too and
    // stays paired with the damaged file.
    if (fs::exists(wal, ec)) fs::rename(wal, target.string() + "-wal", ec);
    if (ec) {
        // A stale log next to a fresh file would be read as part of it: better gone than kept.
        fs::remove(wal, ec);
    }
    // The -shm file is only SQLite's index into the log and can be rebuilt from it, so it is
    // dropped, not kept.
    fs::remove(file.string() + "-shm", ec);
    return target;
}

} // namespace

// Defined here because the unique_ptr members need ProfileDatabase and ProfileWriter as complete
// types, which the header only declares.
ProfileStore::ProfileStore() = default;

// Save may still call the commit observer, so whatever that captures must outlive the store. The
// explicit reset joins the writer thread while lock_ is held: lock_ is declared after writer_ and
// would otherwise be destroyed first.
ProfileStore::~ProfileStore() {
    if (writer_) Save();
    writer_.reset();
}

std::unique_ptr<ProfileStore> ProfileStore::CreateInMemory() {
    return std::unique_ptr<ProfileStore>(new ProfileStore());
}

ProfileOpenResult ProfileStore::Open(const ProfileStoreOptions& options) {
    namespace fs = std::filesystem;
    ProfileOpenResult result;
    result.store.reset(new ProfileStore());
    ProfileStore& store = *result.store;
    store.file_ = ProfileFilePath(options.directory);
    store.db_ = std::make_unique<ProfileDatabase>();

    // Whatever goes wrong below, the game still runs; it just cannot keep this session's changes.
    auto cacheOnly = [&](const std::string& why) {
        result.status = ProfileOpenStatus::CacheOnly;
        result.message = fmt::format("profile {} cannot be saved ({}); changes this session will be lost",
                                     store.file_.string(), why);
        log::Warning("{}", result.message);
        // Salvage what the file holds so the player still sees their progress.
        std::error_code ec;
        if (fs::exists(store.file_, ec) && store.db_->OpenReadOnly(store.file_).status == Status::Ok) {
            ProfileEntries loaded;
            int skipped = 0;
            if (store.db_->LoadAll(loaded, skipped).status == Status::Ok) store.Fill(std::move(loaded));
        }
        store.db_->Close();
        return std::move(result);
    };

    std::error_code ec;
    fs::create_directories(options.directory, ec);
    if (ec || !fs::is_directory(options.directory, ec))
        return cacheOnly(fmt::format("cannot create directory {}: {}", options.directory.string(),
                                     ec ? ec.message() : "not a directory"));

    std::string lockError;
    // The lock comes before the database is opened, so a second process is turned away before it
    // can read or move the file.
    switch (store.lock_.Acquire(options.directory, options.lockWait, lockError)) {
    case ProfileLock::Outcome::Acquired: break;
    case ProfileLock::Outcome::InUse:
        // This leaves the reference store dangling; nothing below may use it on this path.
        result.store.reset();
        result.status = ProfileOpenStatus::InUse;
        result.message = fmt::format("profile {} is in use by another Kestrel process", options.directory.string());
        log::Error("{}", result.message);
        return result;
    case ProfileLock::Outcome::Failed: return cacheOnly("cannot lock it: " + lockError);
    }

    ProfileDatabase::Outcome opened = store.db_->Open(store.file_, options.lockWait);
    ProfileEntries loaded;
    int skipped = 0;
    // LoadAll's outcome replaces Open's, so damage found only while reading the entries takes the
    // same recovery path as damage found on opening.
    if (opened.status == Status::Ok) opened = store.db_->LoadAll(loaded, skipped);

    if (opened.status == Status::Corrupt) {
        store.db_->Close();
        log::Error("profile {} is damaged ({})", store.file_.string(), opened.message);
        std::string moveError;
        fs::path aside = MoveAside(store.file_, moveError);
        if (aside.empty()) {
            store.notice_ = "Your profile is damaged and cannot be replaced, so progress will not be saved.";
            return cacheOnly("damaged, and cannot be moved aside: " + moveError);
        }
        // The old file is gone from this path, so this starts an empty database. Entries read
        // before the damage showed are not put into the cache, which stays empty like the new
        // file.
        opened = store.db_->Open(store.file_, options.lockWait);
        if (opened.status != Status::Ok) return cacheOnly(opened.message);
        store.notice_ = fmt::format("Your profile was damaged, so a new one was started (the old file was kept as {}).",
                                    aside.filename().string());
        result.status = ProfileOpenStatus::Recovered;
        result.message = store.notice_;
        log::Warning("{}", store.notice_);
        store.StartWriter(options.beforeCommit);
        return result;
    }
    if (opened.status == Status::NewerSchema) {
        store.db_->Close();
        return cacheOnly(opened.message + "; it was written by a newer Kestrel");
    }
    if (opened.status == Status::IoError) {
        store.db_->Close();
        return cacheOnly(opened.message);
    }
    if (skipped > 0)
        log::Warning("profile {}: {} entries hold no valid value and were left out", store.file_.string(), skipped);
    // Fill runs while writer_ is still null and sizes only dirty_; StartWriter then gives the
    // writer room for the loaded keys.
    store.Fill(std::move(loaded));
    store.StartWriter(options.beforeCommit);
    return result;
}

void ProfileStore::StartWriter(std::function<void()> beforeCommit) {
    // From here on only the writer thread touches the connection.
    writer_ = std::make_unique<ProfileWriter>(*db_, file_.string(), std::move(beforeCommit));
    KeepRoomForFlush();
}

// The getters never convert: a key holding the float 3.0 gives GetInt its fallback, not 3.
int32_t ProfileStore::GetInt(std::string_view key, int32_t fallback) const {
    const ProfileValue* v = Find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : fallback;
}

float ProfileStore::GetFloat(std::string_view key, float fallback) const {
    const ProfileValue* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

std::string ProfileStore::GetText(std::string_view key, std::string_view fallback) const {
    const ProfileValue* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(fallback);
}

const ProfileValue* ProfileStore::Find(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() || !it->second.present ? nullptr : &it->second.value;
}

// visit must not delete keys: erasing the current entry would invalidate the iterator this loop
// stands on.
void ProfileStore::ForEach(const std::function<void(std::string_view, const ProfileValue&)>& visit) const {
    for (const auto& [key, cached] : cache_)
        if (cached.present) visit(key, cached.value);
}

void ProfileStore::Fill(ProfileEntries&& loaded) {
    for (auto& [key, value] : loaded)
        if (cache_.emplace(key, Cached{std::move(value), false}).second) ++size_;
    KeepRoomForFlush();
}

// Doubling keeps growth rare: 5 keys reserve 16 places, and the 17th key raises dirty_ to 34.
// Deleted keys count for the writer as well, since they have left cache_ but still need a slot in
// the batch.
void ProfileStore::KeepRoomForFlush() {
    // Each list holds a key at most once, so room for every key means a set or a flush never grows it.
    constexpr size_t kAtLeast = 16;
    if (dirty_.capacity() < cache_.size()) dirty_.reserve(std::max(kAtLeast, 2 * cache_.size()));
    if (writer_) writer_->Reserve(std::max(kAtLeast, 2 * (cache_.size() + deleted_.size())));
}

void ProfileStore::ReserveKey(std::string_view key) {
    if (cache_.find(key) != cache_.end()) return;
    cache_.emplace(std::string(key), Cached{ProfileValue{}, false, false});
    KeepRoomForFlush();
}

void ProfileStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void ProfileStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void ProfileStore::SetText(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void ProfileStore::Set(std::string_view key, ProfileValue value) {
    auto it = cache_.find(key);
    const bool added = it == cache_.end() || !it->second.present;
    if (added) {
        if (it == cache_.end()) it = cache_.emplace(std::string(key), Cached{std::move(value), false}).first;
        else it->second = Cached{std::move(value), false};
        ++size_;
        // A key deleted and set again before a flush must leave deleted_, or one batch would carry
        // both its removal and its new value.
        if (!deleted_.empty()) {
            if (auto gone = deleted_.find(key); gone != deleted_.end()) deleted_.erase(gone);
        }
        KeepRoomForFlush();
    } else {
        if (SameValue(it->second.value, value)) return;
        it->second.value = std::move(value);
    }
    // Three sets of one key between flushes list it once, and the flush reads only the last value.
    if (!it->second.dirty) {
        it->second.dirty = true;
        dirty_.push_back(it);
    }
    if (writeObserver_) writeObserver_(it->first, it->second.value);
}

bool ProfileStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

bool ProfileStore::DeleteKey(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end() || !it->second.present) return false;
    // The listed iterator would dangle once the entry is erased.
    if (it->second.dirty) std::erase(dirty_, it);
    // Copies the key before the erase below destroys it.
    deleted_.insert(it->first);
    cache_.erase(it);
    --size_;
    KeepRoomForFlush();
    return true;
}

// dirty_ must go with cache_, as its iterators point into it. Earlier deletions are covered by the
// flag, while sets made afterwards are listed anew and written after the clear. Reserved keys are
// dropped too.
void ProfileStore::DeleteAll() {
    cache_.clear();
    size_ = 0;
    dirty_.clear();
    deleted_.clear();
    clearAllPending_ = true;
}

bool ProfileStore::EndFrame() { return Flush(false); }

bool ProfileStore::RequestSavePoint() { return Flush(true); }

// Without a writer this is true only until the first change, which then stays pending. Otherwise
// Flush(true) submits a batch even when nothing changed, so the log is still folded in.
bool ProfileStore::Save() {
    if (!writer_) return !HasChangesToHand();
    Flush(true);
    const bool saved = writer_->Wait();
    ReportCommits();
    return saved;
}

bool ProfileStore::IsPersistent() const { return writer_ != nullptr; }

bool ProfileStore::HasUnsavedChanges() const {
    return HasChangesToHand() || (writer_ && writer_->Durable() < writer_->Submitted());
}

// With 7 batches submitted, pending changes will go out in batch 8, so the ticket is 8; with none
// pending it is 7.
uint64_t ProfileStore::CommitTicket() const {
    if (!writer_) return 0;
    return writer_->Submitted() + (HasChangesToHand() ? 1 : 0);
}

bool ProfileStore::IsCommitted(uint64_t ticket) const { return !writer_ || writer_->Durable() >= ticket; }

std::string ProfileStore::TakePlayerNotice() { return std::exchange(notice_, {}); }

// Needs a writer; both callers check. Several commits since the last call give one report: from 4
// to 7 the observer hears only 7. The number is stored first, so an observer that calls Save does
// not hear it twice.
void ProfileStore::ReportCommits() {
    const uint64_t durable = writer_->Durable();
    if (durable <= reportedCommit_) return;
    reportedCommit_ = durable;
    if (commitObserver_) commitObserver_(durable);
}

bool ProfileStore::Flush(bool savePoint) {
    if (!writer_) return !HasChangesToHand();
    // Runs before the check below, so values the observer sets still join this batch.
    ReportCommits();
    if (HasChangesToHand() || savePoint) {
        // Handing over copies the values, so the cache is free to change again at once.
        writer_->BeginBatch(clearAllPending_);
        for (const std::string& key : deleted_) writer_->Add(key, nullptr);
        for (Cache::iterator it : dirty_) {
            writer_->Add(it->first, &it->second.value);
            it->second.dirty = false;
        }
        writer_->Submit(savePoint);
        dirty_.clear();
        deleted_.clear();
        clearAllPending_ = false;
    }
    // Tells how the last finished write went, not the batch just handed over.
    return !writer_->Failing();
}

} // namespace kestrel
