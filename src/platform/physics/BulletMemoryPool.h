#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace kestrel::physics {

/// Small-block allocator for the physics library's own memory. A hostile's death builds a ragdoll
/// (bodies, shapes, joints, broadphase nodes) and tears it down later; moving bodies churn broadphase
/// tree nodes every step. With this pool those blocks are recycled from per-size free lists, so
/// after warm-up a tick never reaches malloc.
///
/// Blocks up to kMaxPooled bytes are rounded to a size class (16-byte steps to 256 B, then powers of
/// two) and carved from large chunks; bigger requests go straight to malloc. Free accepts any pointer:
/// one that lies outside every chunk (a big request, or memory the library got before the pool was
/// installed) is handed to std::free. Chunks are never returned to the OS; the pool only grows to the
/// peak the game needed. All calls are serialised by one mutex, which is uncontended in practice.
class BulletMemoryPool {
public:
    static constexpr std::size_t kAlignment = 16;
    static constexpr std::size_t kMaxPooled = 64 * 1024;
    static constexpr std::size_t kChunkBytes = 1024 * 1024;

    /// `reserveChunks` chunks are malloc'd up front so the first deaths of a mission do not grow the pool.
    explicit BulletMemoryPool(std::size_t reserveChunks = 0);
    ~BulletMemoryPool();
    BulletMemoryPool(const BulletMemoryPool&) = delete;
    BulletMemoryPool& operator=(const BulletMemoryPool&) = delete;

    void* Allocate(std::size_t bytes);
    void Free(void* p);

    /// True when `p` lies inside one of the pool's chunks.
    bool Owns(const void* p) const;
    /// Chunks malloc'd so far; stays put while freed blocks are reused.
    std::size_t ChunkCount() const;
    /// Usable bytes of the class a request of `bytes` falls in (0 when it is not pooled).
    static std::size_t ClassBytes(std::size_t bytes);

private:
    struct Chunk {
        char* begin;
        char* end;
    };
    struct FreeBlock {
        FreeBlock* next;
    };

    bool OwnsLocked(const void* p) const;
    char* Carve(std::size_t blockBytes);
    char* NewChunk();

    mutable std::mutex mutex_;
    std::vector<Chunk> chunks_; // sorted by address
    std::vector<FreeBlock*> freeLists_;
    std::vector<char*> spare_; // reserved chunks not carved yet
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
};

/// Routes the physics library's allocations through one process-wide pool. Idempotent and
/// thread-safe; must run before the first physics object is created.
void InstallBulletMemoryPool();

} // namespace kestrel::physics
