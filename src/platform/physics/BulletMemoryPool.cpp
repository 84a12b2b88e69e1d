#include "platform/physics/BulletMemoryPool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kestrel::physics {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kSmallLimit = 256;                   // 16-byte steps up to here
constexpr std::size_t kSmallClasses = kSmallLimit / kStep; // 16, 32, ... 256
constexpr std::size_t kLargeClasses = 8;                   // 512, 1 KiB, ... 64 KiB
constexpr std::size_t kClassCount = kSmallClasses + kLargeClasses;
static_assert((kSmallLimit << kLargeClasses) == BulletMemoryPool::kMaxPooled);

/// Sits before every pooled block; 16 bytes so the block keeps the chunk's alignment.
struct alignas(BulletMemoryPool::kAlignment) Header {
    std::uint32_t sizeClass;
};
static_assert(sizeof(Header) == BulletMemoryPool::kAlignment);

std::size_t ClassOf(std::size_t bytes) {
    if (bytes <= kSmallLimit) return bytes == 0 ? 0 : (bytes - 1) / kStep;
    std::size_t c = kSmallClasses, size = kSmallLimit * 2;
    while (size < bytes) {
        size *= 2;
        ++c;
    }
    return c;
}

std::size_t BytesOf(std::size_t sizeClass) {
    return sizeClass < kSmallClasses ? (sizeClass + 1) * kStep : kSmallLimit << (sizeClass - kSmallClasses + 1);
}

} // namespace

BulletMemoryPool::BulletMemoryPool(std::size_t reserveChunks) : freeLists_(kClassCount, nullptr) {
    chunks_.reserve(reserveChunks + 16);
    for (std::size_t i = 0; i < reserveChunks; ++i) spare_.push_back(NewChunk());
}

BulletMemoryPool::~BulletMemoryPool() {
    for (const Chunk& c : chunks_) std::free(c.begin);
}

std::size_t BulletMemoryPool::ClassBytes(std::size_t bytes) { return bytes > kMaxPooled ? 0 : BytesOf(ClassOf(bytes)); }

char* BulletMemoryPool::NewChunk() {
    // malloc's alignment (16 on our targets) is what every block inherits.
    char* begin = static_cast<char*>(std::malloc(kChunkBytes));
    if (!begin) throw std::bad_alloc();
    Chunk c{begin, begin + kChunkBytes};
    chunks_.insert(std::upper_bound(chunks_.begin(), chunks_.end(), c, [](const Chunk& a, const Chunk& b) { return a.begin < b.begin; }), c);
    return begin;
}

char* BulletMemoryPool::Carve(std::size_t blockBytes) {
    if (std::size_t(limit_ - cursor_) < blockBytes) {
        // The tail of the old chunk is left unused: at most one block of the largest class.
        char* chunk = nullptr;
        if (!spare_.empty()) {
            chunk = spare_.back();
            spare_.pop_back();
        } else {
            chunk = NewChunk();
        }
        cursor_ = chunk;
        limit_ = chunk + kChunkBytes;
    }
    char* block = cursor_;
    cursor_ += blockBytes;
    return block;
}

void* BulletMemoryPool::Allocate(std::size_t bytes) {
    if (bytes > kMaxPooled) {
        if (void* p = std::malloc(bytes)) return p;
        throw std::bad_alloc();
    }
    std::size_t c = ClassOf(bytes);
    std::lock_guard lock(mutex_);
    if (FreeBlock* b = freeLists_[c]) {
        freeLists_[c] = b->next;
        return b;
    }
    char* block = Carve(sizeof(Header) + BytesOf(c));
    reinterpret_cast<Header*>(block)->sizeClass = std::uint32_t(c);
    return block + sizeof(Header);
}

void BulletMemoryPool::Free(void* p) {
    if (!p) return;
    {
        std::lock_guard lock(mutex_);
        if (OwnsLocked(p)) {
            const Header* h = reinterpret_cast<const Header*>(static_cast<char*>(p) - sizeof(Header));
            FreeBlock* b = static_cast<FreeBlock*>(p);
            b->next = freeLists_[h->sizeClass];
            freeLists_[h->sizeClass] = b;
            return;
        }
    }
    std::free(p); // a big request, or memory handed out before the pool was installed
}

bool BulletMemoryPool::OwnsLocked(const void* p) const {
    const char* q = static_cast<const char*>(p);
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), q, [](const char* v, const Chunk& c) { return v < c.begin; });
    if (it == chunks_.begin()) return false;
    --it;
    return q < it->end;
}

bool BulletMemoryPool::Owns(const void* p) const {
    std::lock_guard lock(mutex_);
    return OwnsLocked(p);
}

std::size_t BulletMemoryPool::ChunkCount() const {
    std::lock_guard lock(mutex_);
    return chunks_.size();
}

namespace {

// The one process-wide object in the physics layer: the library's allocator hook is a process-wide
// pair of plain function pointers, so the pool behind it has to be reachable without an owner. It is
// deliberately never destroyed, because the library may free blocks during static teardown.
BulletMemoryPool& ProcessPool() {
    static BulletMemoryPool* pool = new BulletMemoryPool(4);
    return *pool;
}

void* PoolAlloc(std::size_t bytes) { return ProcessPool().Allocate(bytes); }
void PoolFree(void* p) { ProcessPool().Free(p); }

} // namespace

void InstallBulletMemoryPool() {
    static std::once_flag once;
    // The unaligned hooks: the library keeps wrapping them for its aligned requests.
    std::call_once(once, [] {
        ProcessPool();
        btAlignedAllocSetCustom(PoolAlloc, PoolFree);
    });
}

} // namespace kestrel::physics
