#include "platform/store/ProfileWriter.h"

#include <chrono>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/ProfileDatabase.h"

namespace kestrel {

namespace {
// Room each slot's key keeps from the start: every key the game writes fits, so a warm hand-over
// never grows one whatever order the frame's keys come in.
constexpr size_t kKeyRoom = 48;
// After a failed write: a broken disk costs one attempt a second, not one a frame.
constexpr auto kRetryEvery = std::chrono::seconds(1);
} // namespace

const ProfileValue* ProfileWriter::Slot::value() const {
    if (erase) return nullptr;
    switch (type) {
    case ProfileType::Int: return &number;
    case ProfileType::Float: return &real;
    case ProfileType::Text: return &text;
    }
    return nullptr;
}

ProfileWriter::ProfileWriter(ProfileDatabase& db, std::string fileForLog, std::function<void()> beforeCommit)
    : db_(db), file_(std::move(fileForLog)), beforeCommit_(std::move(beforeCommit)) {
    Reserve(16);
    thread_ = std::thread([this] { Run(); });
}

ProfileWriter::~ProfileWriter() {
    Wait();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void ProfileWriter::Reserve(size_t changes) {
    auto grow = [changes](Batch& batch) {
        if (batch.slots.size() >= changes) return;
        const size_t from = batch.slots.size();
        batch.slots.resize(changes);
        for (size_t i = from; i < changes; ++i) batch.slots[i].key.reserve(kKeyRoom);
    };
    std::lock_guard lock(mutex_);
    want_ = std::max(want_, changes);
    grow(staging_);
    // The thread's batch only while the thread leaves it alone; otherwise it grows it at its next take.
    if (!busy_) {
        grow(inflight_);
        changes_.reserve(want_);
    }
}

void ProfileWriter::BeginBatch(bool clearAll) {
    filling_ = std::unique_lock(mutex_);
    if (clearAll) {
        // Whatever waits unwritten is undone by the clear anyway.
        staging_.used = 0;
        staging_.clearAll = true;
    }
}

void ProfileWriter::Copy(Slot& slot, std::string_view key, const ProfileValue* value) {
    slot.key.assign(key);
    slot.erase = value == nullptr;
    if (!value) return;
    slot.type = TypeOf(*value);
    if (auto* i = std::get_if<int32_t>(value)) slot.number = *i;
    else if (auto* f = std::get_if<float>(value)) slot.real = *f;
    else std::get<std::string>(slot.text).assign(std::get<std::string>(*value));
}

void ProfileWriter::Add(std::string_view key, const ProfileValue* value) {
    // A batch the thread has not taken yet may already hold the key: the later change replaces it.
    for (size_t i = 0; i < staging_.used; ++i) {
        if (staging_.slots[i].key == key) {
            Copy(staging_.slots[i], key, value);
            return;
        }
    }
    if (staging_.used == staging_.slots.size()) staging_.slots.emplace_back();
    Copy(staging_.slots[staging_.used++], key, value);
}

uint64_t ProfileWriter::Submit(bool checkpoint) {
    staging_.checkpoint = staging_.checkpoint || checkpoint;
    staging_.generation = ++submitted_;
    filling_.unlock();
    wake_.notify_one();
    return submitted_;
}

bool ProfileWriter::Wait() {
    std::unique_lock lock(mutex_);
    const uint64_t target = submitted_;
    const uint64_t start = attempts_;
    retryNow_ = true;
    wake_.notify_one();
    done_.wait(lock, [&] { return Durable() >= target || (attempts_ > start && lastFailed_); });
    return Durable() >= target;
}

void ProfileWriter::Run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (inflight_.Empty()) {
                wake_.wait(lock, [&] { return stop_ || !staging_.Empty(); });
                if (staging_.Empty()) return; // stopping, and nothing left to write
                std::swap(staging_, inflight_);
                staging_ = Batch{std::move(staging_.slots)};
                if (staging_.slots.size() < want_) {
                    const size_t from = staging_.slots.size();
                    staging_.slots.resize(want_);
                    for (size_t i = from; i < want_; ++i) staging_.slots[i].key.reserve(kKeyRoom);
                }
                if (changes_.capacity() < inflight_.used) changes_.reserve(std::max(want_, inflight_.used));
            } else {
                // The last attempt failed: try again after a while, or at once when someone waits.
                wake_.wait_for(lock, kRetryEvery, [&] { return stop_ || retryNow_; });
                if (stop_ && !retryNow_) return;
            }
            retryNow_ = false;
            busy_ = true;
        }
        const bool ok = Write(inflight_);
        {
            std::lock_guard lock(mutex_);
            ++attempts_;
            lastFailed_ = !ok;
            busy_ = false;
            if (ok) {
                durable_.store(inflight_.generation, std::memory_order_release);
                inflight_.used = 0;
                inflight_.clearAll = inflight_.checkpoint = false;
            }
            failing_.store(!ok, std::memory_order_release);
        }
        done_.notify_all();
    }
}

bool ProfileWriter::Write(Batch& batch) {
    if (beforeCommit_) beforeCommit_();
    if (batch.used > 0 || batch.clearAll) {
        changes_.clear();
        for (size_t i = 0; i < batch.used; ++i) changes_.push_back({batch.slots[i].key, batch.slots[i].value()});
        ProfileDatabase::Outcome written = db_.Write(batch.clearAll, changes_);
        if (written.status != ProfileDatabase::Status::Ok) {
            // Once per run of failures: a full disk would otherwise fill the log a line per second.
            if (!faultReported_)
                log::Warning("profile {} could not be saved ({}); the game keeps the changes and will try again",
                             file_, written.message);
            faultReported_ = true;
            return false;
        }
        if (faultReported_) log::Info("profile {} is being saved again", file_);
        faultReported_ = false;
    }
    if (batch.checkpoint) db_.Checkpoint();
    return true;
}

} // namespace kestrel
