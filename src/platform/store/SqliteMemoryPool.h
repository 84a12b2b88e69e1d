#pragma once
// A bounded small-block pool for SQLite's own memory.
//
// The system library is built without per-connection lookaside, so every statement step mallocs and
// frees its cursor and record buffers: a frame that saves the profile reached malloc a dozen times.
// With this pool those blocks come from per-size free lists, so a save in the middle of a mission
// allocates nothing once the profile is open.
//
// Requests up to kMaxPooled bytes are rounded to a size class (16-byte steps to 256 B, then four
// classes per doubling) and carved from chunks; larger ones, and every request once the pool holds
// maxChunks chunks, go to malloc. Every block carries a header with its size, which SQLite asks for.
// Chunks are kept for the life of the pool. Thread-safe: one mutex, uncontended in practice.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kestrel {

class SqliteMemoryPool {
public:
    static constexpr std::size_t kAlignment = 16;
    static constexpr std::size_t kMaxPooled = 128 * 1024;
    static constexpr std::size_t kClassCount = 52;

    /// `reserveChunks` chunks of `chunkBytes` are malloc'd up front; the pool never holds more than
    /// `maxChunks`.
    SqliteMemoryPool(std::size_t chunkBytes, std::size_t maxChunks, std::size_t reserveChunks);
    ~SqliteMemoryPool();
    SqliteMemoryPool(const SqliteMemoryPool&) = delete;
    SqliteMemoryPool& operator=(const SqliteMemoryPool&) = delete;

    /// Null only when malloc fails (SQLite reports that as out of memory).
    void* Allocate(std::size_t bytes);
    /// Keeps the block when it is already big enough; otherwise moves the contents to a new block.
    void* Reallocate(void* p, std::size_t bytes);
    void Free(void* p);
    /// Usable bytes of a block from this pool (pooled or not).
    static std::size_t SizeOf(const void* p);
    /// What a request of `bytes` is rounded up to.
    static std::size_t RoundUp(std::size_t bytes);

    std::size_t ChunkCount() const;
    /// Blocks handed out by malloc because the request was large or the pool was full.
    std::size_t MallocCount() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    char* CarveLocked(std::size_t blockBytes);

    const std::size_t chunkBytes_;
    const std::size_t maxChunks_;
    mutable std::mutex mutex_;
    std::vector<char*> chunks_; // every chunk malloc'd, in order
    std::size_t carving_ = 0;   // index in chunks_ of the chunk being carved
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    std::array<FreeBlock*, kClassCount> freeLists_{};
    std::size_t mallocCount_ = 0;
};

/// Routes SQLite's memory through one process-wide pool, through the library's allocator hook. Must
/// run before anything in the process opens a database; idempotent and thread-safe. False when SQLite
/// was already in use, in which case it keeps its own allocator.
bool InstallSqliteMemoryPool();

} // namespace kestrel
