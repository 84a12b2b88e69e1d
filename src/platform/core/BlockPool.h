#pragma once
// A bounded small-block pool: the one allocator behind the physics library's memory, SQLite's memory
// and the frames of a world's routines. Each of them makes and frees many blocks of a few sizes every
// tick; with a pool those blocks come back from free lists, so a warm tick never reaches malloc.
//
// Rules:
// - A request is rounded up to its size class: 16-byte steps up to 256 bytes, then four classes per
//   doubling (320, 384, 448, 512, 640, ...) up to the pool's largest class.
// - Blocks are carved from chunks malloc'd whole (some reserved up front) and never returned to the
//   OS while the pool lives; a freed block goes to its class's free list and the next request of that
//   class takes it. The tail of a chunk too short for the next block is left unused.
// - The pool holds at most maxChunks chunks. TryAllocate answers null when a request is larger than
//   the largest class or the pool is at that bound; Allocate then hands out a heap block instead,
//   which carries the same header, so Free, Reallocate and SizeOf treat both alike.
// - Every block starts 16 bytes after a header naming its pool and size, so a block is given back
//   without knowing where it came from, and blocks keep malloc's 16-byte alignment.
// - Thread-safe only when its description says so (one mutex, uncontended in practice).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace kestrel {

struct BlockPoolDesc {
    std::size_t largestClass = 64 * 1024; ///< bytes; one of the class sizes, at most kMaxClassBytes
    std::size_t chunkBytes = 1024 * 1024; ///< bytes malloc'd at a time; fits a block of the largest class
    std::size_t maxChunks = std::numeric_limits<std::size_t>::max(); ///< the bound on the pool's memory
    std::size_t reserveChunks = 0; ///< chunks malloc'd when the pool is made
    bool threadSafe = false;       ///< calls from several threads are serialised
};

class BlockPool {
public:
    static constexpr std::size_t kAlignment = 16;          ///< bytes; every block's and header's
    static constexpr std::size_t kMaxClassBytes = 1 << 20; ///< the largest class a pool may have
    static constexpr std::size_t kMaxClasses = 64;         ///< classes up to kMaxClassBytes

    explicit BlockPool(const BlockPoolDesc& desc);
    /// Every pooled block must have been given back.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    /// A pooled block of at least `bytes`, or null when the request is larger than the largest class,
    /// the pool is at its bound or closed, or malloc refuses a new chunk.
    void* TryAllocate(std::size_t bytes);
    /// A pooled block, else a heap block; null only when malloc fails.
    void* Allocate(std::size_t bytes);
    /// Keeps the block when it already holds `bytes`; otherwise moves its contents to a block from
    /// Allocate and frees the old one. Null (the old block left as it was) only when malloc fails.
    void* Reallocate(void* block, std::size_t bytes);
    /// Gives back a block from any pool's Allocate, TryAllocate or Reallocate, or from AllocateHeap.
    static void Free(void* block) noexcept;
    /// A heap block with the pool's header and no pool: what a caller without a pool hands out.
    static void* AllocateHeap(std::size_t bytes);

    /// Usable bytes of a block (the whole class for a pooled one); 0 for null.
    static std::size_t SizeOf(const void* block);
    /// What a request of `bytes` is rounded up to: its class, or kAlignment steps above the largest.
    std::size_t RoundUp(std::size_t bytes) const;
    /// True when `p` lies inside one of the pool's chunks.
    bool Owns(const void* p) const;
    std::size_t LargestClass() const { return largestClass_; }

    /// For a pool made with new whose blocks may outlive its owner: free lists are dropped, nothing
    /// more is pooled, and the pool deletes itself once its last pooled block is back (at once when
    /// none is out).
    void Close() noexcept;

    /// Chunks malloc'd so far; stays put while freed blocks are reused.
    std::size_t ChunkCount() const;
    /// Blocks waiting in free lists.
    std::size_t FreeCount() const;
    /// Heap blocks Allocate handed out because a request was too large or the pool was at its bound.
    std::size_t HeapBlockCount() const { return heapBlocks_.load(std::memory_order_relaxed); }

private:
    struct Chunk {
        char* begin;
        char* end;
    };
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Header;

    static Header* HeaderOf(const void* block);
    std::unique_lock<std::mutex> Lock() const;
    char* CarveLocked(std::size_t blockBytes);
    char* NewChunkLocked();
    bool OwnsLocked(const void* p) const;
    void Give(Header* header) noexcept;

    const std::size_t largestClass_;
    const std::size_t classCount_;
    const std::size_t chunkBytes_;
    const std::size_t maxChunks_;
    const bool threadSafe_;
    mutable std::mutex mutex_;
    std::vector<Chunk> chunks_;   // every chunk malloc'd, sorted by address
    std::vector<char*> reserved_; // chunks malloc'd and not carved yet
    char* cursor_ = nullptr;      // the carved chunk's unused part
    char* limit_ = nullptr;
    std::array<FreeBlock*, kMaxClasses> free_{};
    std::size_t freeCount_ = 0;
    std::size_t out_ = 0; // pooled blocks handed out and not given back
    std::atomic<std::size_t> heapBlocks_{0};
    bool closed_ = false;
};

} // namespace kestrel
