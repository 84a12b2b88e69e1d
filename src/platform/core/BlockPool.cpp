/*
 * Serves small blocks from per-class free lists, carving new ones from malloc'd chunks when a list
 * is empty. A request goes from Allocate to TryAllocate, which pops a free block or calls
 * CarveLocked; when that yields nothing, AllocateHeap answers. The header in front of a block ties
 * the calls together: Free reads the owning pool from it and Give puts the block on that pool's
 * list. Outside the constructor, functions ending in Locked expect the caller to have called Lock,
 * which locks nothing for a pool not marked thread-safe.
 */
#include "platform/core/BlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/Assert.h"

namespace kestrel {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kSmallLimit = 256;                   // 16-byte steps up to here
constexpr std::size_t kSmallClasses = kSmallLimit / kStep; // 16, 32, ... 256
constexpr std::size_t kPerDoubling = 4;                    // then 320, 384, 448, 512, 640, ...
constexpr std::uint16_t kHeapClass = 0xFFFF;
// Marks that tell a block handed out from one given back, so a second Free is caught in dev builds.
constexpr std::uint16_t kLive = 0x4B4C;
constexpr std::uint16_t kFreed = 0x4B46;

// Finds the doubling the size falls in, then the quarter of it, rounding up. 600 moves base to 512
// and c to 20; the step is 128 and the 88 bytes over base need one step, so the class is 20, which
// BytesOf gives as 640. Zero bytes share class 0 with 16.
constexpr std::size_t ClassOf(std::size_t bytes) {
    if (bytes <= kSmallLimit) return bytes == 0 ? 0 : (bytes - 1) / kStep;
    std::size_t base = kSmallLimit, c = kSmallClasses;
    while (bytes > base * 2) {
        base *= 2;
        c += kPerDoubling;
    }
    const std::size_t step = base / kPerDoubling;
    return c + (bytes - base + step - 1) / step - 1;
}

constexpr std::size_t BytesOf(std::size_t sizeClass) {
    if (sizeClass < kSmallClasses) return (sizeClass + 1) * kStep;
    const std::size_t j = sizeClass - kSmallClasses;
    const std::size_t base = kSmallLimit << (j / kPerDoubling);
    return base + (j % kPerDoubling + 1) * (base / kPerDoubling);
}

static_assert(ClassOf(BlockPool::kMaxClassBytes) + 1 == BlockPool::kMaxClasses);

// Rounds up to a multiple of 16 by clearing the low bits, which works because kAlignment is a
// power of two: 20 gives 32.
std::size_t HeapBytes(std::size_t bytes) {
    return (bytes + BlockPool::kAlignment - 1) & ~(BlockPool::kAlignment - 1);
}

} // namespace

/// Sits before every block; 16 bytes so the block keeps the chunk's (malloc's) alignment.
struct alignas(BlockPool::kAlignment) BlockPool::Header {
    BlockPool* pool;         // null for a heap block
    std::uint32_t units;     // usable bytes / kAlignment
    std::uint16_t sizeClass; // kHeapClass for a heap block
    std::uint16_t mark;      // kLive while handed out
};

BlockPool::Header* BlockPool::HeaderOf(const void* block) {
    static_assert(sizeof(Header) == kAlignment);
    return reinterpret_cast<Header*>(static_cast<char*>(const_cast<void*>(block)) - sizeof(Header));
}

BlockPool::BlockPool(const BlockPoolDesc& desc)
    : largestClass_(desc.largestClass), classCount_(ClassOf(desc.largestClass) + 1),
      chunkBytes_(desc.chunkBytes), maxChunks_(desc.maxChunks), threadSafe_(desc.threadSafe) {
    KESTREL_ASSERT(largestClass_ <= kMaxClassBytes && BytesOf(classCount_ - 1) == largestClass_,
                   "a block pool's largest class must be one of the class sizes");
    KESTREL_ASSERT(chunkBytes_ >= sizeof(Header) + largestClass_,
                   "a chunk must hold a block of the largest class");
    chunks_.reserve(std::min(maxChunks_, desc.reserveChunks + 16));
    reserved_.reserve(desc.reserveChunks);
    // A chunk that malloc refuses here is just not reserved; carving asks for one later.
    for (std::size_t i = 0; i < desc.reserveChunks && i < maxChunks_; ++i)
        if (char* chunk = NewChunkLocked()) reserved_.push_back(chunk);
}

BlockPool::~BlockPool() {
    KESTREL_ASSERT(out_ == 0, "a block pool destroyed with blocks still handed out");
    for (const Chunk& c : chunks_) std::free(c.begin);
}

std::unique_lock<std::mutex> BlockPool::Lock() const {
    return threadSafe_ ? std::unique_lock(mutex_) : std::unique_lock<std::mutex>();
}

char* BlockPool::NewChunkLocked() {
    if (chunks_.size() >= maxChunks_) return nullptr;
    char* begin = static_cast<char*>(std::malloc(chunkBytes_));
    if (!begin) return nullptr;
    const Chunk c{begin, begin + chunkBytes_};
    // Inserted in address order, which the binary search in OwnsLocked depends on.
    chunks_.insert(std::upper_bound(chunks_.begin(), chunks_.end(), c,
                                    [](const Chunk& a, const Chunk& b) { return a.begin < b.begin; }),
                   c);
    return begin;
}

char* BlockPool::CarveLocked(std::size_t blockBytes) {
    // Both pointers start null, so the first carve sees 0 bytes left and takes a chunk. By the
    // constructor's precondition a fresh chunk fits a header and the largest class. Block sizes
    // are multiples of 16, so the cursor stays aligned.
    if (std::size_t(limit_ - cursor_) < blockBytes) {
        char* chunk = nullptr;
        if (!reserved_.empty()) {
            chunk = reserved_.back();
            reserved_.pop_back();
        } else if (!(chunk = NewChunkLocked())) {
            return nullptr;
        }
        cursor_ = chunk;
        limit_ = chunk + chunkBytes_;
    }
    char* block = cursor_;
    cursor_ += blockBytes;
    return block;
}

void* BlockPool::TryAllocate(std::size_t bytes) {
    if (bytes > largestClass_) return nullptr;
    const std::size_t c = ClassOf(bytes);
    auto lock = Lock();
    if (closed_) return nullptr;
    Header* h = nullptr;
    // A freed block keeps its header, so only the mark needs resetting. The next link sat in the
    // block's own bytes, which the caller may now overwrite.
    if (FreeBlock* b = free_[c]) {
        free_[c] = b->next;
        --freeCount_;
        h = HeaderOf(b);
        KESTREL_ASSERT(h->mark == kFreed && h->sizeClass == c && h->pool == this,
                       "a block pool's free list is corrupt");
    } else {
        char* block = CarveLocked(sizeof(Header) + BytesOf(c));
        if (!block) return nullptr;
        h = reinterpret_cast<Header*>(block);
        *h = Header{this, std::uint32_t(BytesOf(c) / kAlignment), std::uint16_t(c), kLive};
    }
    h->mark = kLive;
    ++out_;
    return h + 1;
}

void* BlockPool::Allocate(std::size_t bytes) {
    if (void* p = TryAllocate(bytes)) return p;
    // Rounded like a pooled block of its class, so RoundUp tells what the caller gets either way.
    void* p = AllocateHeap(RoundUp(bytes));
    // Counted without holding the pool's lock, hence the atomic.
    if (p) heapBlocks_.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* BlockPool::AllocateHeap(std::size_t bytes) {
    const std::size_t usable = HeapBytes(bytes);
    // The header's 32-bit count of 16-byte units must be able to hold the size.
    if (usable / kAlignment > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + usable));
    if (!h) return nullptr;
    *h = Header{nullptr, std::uint32_t(usable / kAlignment), kHeapClass, kLive};
    return h + 1;
}

void* BlockPool::Reallocate(void* block, std::size_t bytes) {
    if (!block) return Allocate(bytes);
    const std::size_t old = SizeOf(block);
    // Never shrinks. A 100-byte request got a 112-byte block, so growing to 112 keeps it and 113
    // moves it.
    if (bytes <= old) return block;
    void* moved = Allocate(bytes);
    if (!moved) return nullptr; // the old block stays valid, as realloc promises
    std::memcpy(moved, block, old);
    Free(block);
    return moved;
}

void BlockPool::Free(void* block) noexcept {
    if (!block) return;
    Header* h = HeaderOf(block);
    KESTREL_ASSERT(h->mark == kLive, "a block given back twice, or one that no block pool handed out");
    h->mark = kFreed;
    if (!h->pool) {
        std::free(h);
        return;
    }
    h->pool->Give(h);
}

void BlockPool::Give(Header* h) noexcept {
    auto lock = Lock();
    KESTREL_ASSERT(h->sizeClass < classCount_, "a pooled block names a class its pool does not have");
    KESTREL_ASSERT(OwnsLocked(h), "a block given to a pool that did not carve it");
    KESTREL_ASSERT(out_ > 0, "a block pool got back more blocks than it handed out");
    --out_;
    if (closed_) {
        if (out_ != 0) return;
        // The mutex is a member, so it is unlocked before the pool deletes itself, and no member
        // may be touched afterwards.
        lock = {};
        delete this;
        return;
    }
    auto* b = reinterpret_cast<FreeBlock*>(h + 1);
    b->next = free_[h->sizeClass];
    free_[h->sizeClass] = b;
    ++freeCount_;
}

void BlockPool::Close() noexcept {
    auto lock = Lock();
    closed_ = true;
    // Listed blocks are only forgotten: their memory lies in the chunks, which stay until the
    // destructor because blocks still out live there too. The owner must not use the pool after
    // this call, as it may be gone already.
    free_.fill(nullptr);
    freeCount_ = 0;
    if (out_ != 0) return;
    lock = {};
    delete this;
}

std::size_t BlockPool::SizeOf(const void* block) {
    return block ? std::size_t(HeaderOf(block)->units) * kAlignment : 0;
}

std::size_t BlockPool::RoundUp(std::size_t bytes) const {
    return bytes <= largestClass_ ? BytesOf(ClassOf(bytes)) : HeapBytes(bytes);
}

bool BlockPool::OwnsLocked(const void* p) const {
    const char* q = static_cast<const char*>(p);
    // Finds the first chunk starting after `p`. Chunks do not overlap, so only the one before it
    // can hold `p`, and its end decides.
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), q,
                               [](const char* v, const Chunk& c) { return v < c.begin; });
    if (it == chunks_.begin()) return false;
    --it;
    return q < it->end;
}

bool BlockPool::Owns(const void* p) const {
    auto lock = Lock();
    return OwnsLocked(p);
}

std::size_t BlockPool::ChunkCount() const {
    auto lock = Lock();
    return chunks_.size();
}

std::size_t BlockPool::FreeCount() const {
    auto lock = Lock();
    return freeCount_;
}

} // namespace kestrel
