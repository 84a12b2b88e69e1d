#pragma once
// The thread that puts the profile on disk. The game hands it each frame's changes and goes on: a
// commit, and above all a checkpoint that syncs the file, can take hundreds of milliseconds on a busy
// disk, and no frame may wait for that.
//
// Changes are copied into slots that keep their strings' room from round to round, so a warm frame's
// hand-over allocates nothing. Changes handed over while the thread is still writing merge by key into
// the next batch, so a slow disk costs memory bounded by the number of keys, never a growing queue.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/store/ProfileValue.h"

namespace kestrel {

class ProfileDatabase;

class ProfileWriter {
public:
    /// Starts the thread. db is used by that thread alone from now until the writer is destroyed.
    /// beforeCommit, when set, runs on the thread before each transaction (tests stand in a slow disk).
    ProfileWriter(ProfileDatabase& db, std::string fileForLog, std::function<void()> beforeCommit = {});
    /// Writes what is still handed over, then stops the thread.
    ~ProfileWriter();
    ProfileWriter(const ProfileWriter&) = delete;
    ProfileWriter& operator=(const ProfileWriter&) = delete;

    /// Opens a batch for one hand-over; the calls up to Submit fill it. Main thread only.
    void BeginBatch(bool clearAll);
    /// value null: the key was deleted.
    void Add(std::string_view key, const ProfileValue* value);
    /// Hands the batch over; checkpoint folds the write-ahead log into the file after its commit.
    /// Returns the batch's generation: it is durable once Durable() reaches it.
    uint64_t Submit(bool checkpoint);
    /// Keeps room for this many changes in one batch, so hand-overs never grow it. Main thread only.
    void Reserve(size_t changes);

    /// The generation of the last batch handed over, and of the last one committed.
    uint64_t Submitted() const { return submitted_; }
    uint64_t Durable() const { return durable_.load(std::memory_order_acquire); }
    /// True while the last attempt to write failed; the thread retries every second.
    bool Failing() const { return failing_.load(std::memory_order_acquire); }

    /// Blocks until everything handed over is committed (true) or an attempt made after the call
    /// fails (false). Retries a failed batch at once rather than after its second.
    bool Wait();

private:
    struct Slot {
        std::string key;
        bool erase = false;
        ProfileType type = ProfileType::Int;
        // One value per type, so a slot that held a text keeps its room whatever comes next.
        ProfileValue number{int32_t{0}};
        ProfileValue real{0.0f};
        ProfileValue text{std::string()};
        const ProfileValue* value() const;
    };
    struct Batch {
        std::vector<Slot> slots; // [0, used) are this batch's; the rest keep their room
        size_t used = 0;
        bool clearAll = false;
        bool checkpoint = false;
        uint64_t generation = 0;
        bool Empty() const { return used == 0 && !clearAll && !checkpoint; }
    };

    void Run();
    bool Write(Batch& batch);
    static void Copy(Slot& slot, std::string_view key, const ProfileValue* value);

    ProfileDatabase& db_;
    std::string file_;
    std::function<void()> beforeCommit_;

    std::mutex mutex_;
    std::condition_variable wake_; // the thread: work, a retry or the stop
    std::condition_variable done_; // waiters: an attempt finished
    Batch staging_;                // filled by the main thread under mutex_
    Batch inflight_;               // the thread's alone
    std::vector<ProfileChange> changes_; // the thread's, reused by every transaction
    std::unique_lock<std::mutex> filling_; // held by the main thread from BeginBatch to Submit
    size_t want_ = 0;                       // the room each batch keeps, in changes
    bool busy_ = false;                     // the thread is writing inflight_
    bool stop_ = false;
    bool retryNow_ = false;
    uint64_t attempts_ = 0;
    bool lastFailed_ = false;
    uint64_t submitted_ = 0; // main thread
    std::atomic<uint64_t> durable_{0};
    std::atomic<bool> failing_{false};
    bool faultReported_ = false; // the thread's
    std::thread thread_;
};

} // namespace kestrel
