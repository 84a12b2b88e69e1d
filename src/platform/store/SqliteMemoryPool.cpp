#include "platform/store/SqliteMemoryPool.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace kestrel {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kSmallLimit = 256;                   // 16-byte steps up to here
constexpr std::size_t kSmallClasses = kSmallLimit / kStep; // 16, 32, ... 256
constexpr std::size_t kPerDoubling = 4;                    // then 320, 384, 448, 512, 640, ...
constexpr uint32_t kUnpooled = std::numeric_limits<uint32_t>::max();
static_assert(kSmallClasses + 9 * kPerDoubling == SqliteMemoryPool::kClassCount);

/// Sits before every block, pooled or not; 16 bytes so the block keeps malloc's alignment.
struct alignas(SqliteMemoryPool::kAlignment) Header {
    std::uint64_t bytes;     // usable bytes after the header
    std::uint32_t sizeClass; // kUnpooled for a block from malloc
};
static_assert(sizeof(Header) == SqliteMemoryPool::kAlignment);

std::size_t ClassOf(std::size_t bytes) {
    if (bytes <= kSmallLimit) return bytes == 0 ? 0 : (bytes - 1) / kStep;
    std::size_t base = kSmallLimit, c = kSmallClasses;
    while (bytes > base * 2) {
        base *= 2;
        c += kPerDoubling;
    }
    const std::size_t step = base / kPerDoubling;
    return c + (bytes - base + step - 1) / step - 1;
}

std::size_t BytesOf(std::size_t sizeClass) {
    if (sizeClass < kSmallClasses) return (sizeClass + 1) * kStep;
    const std::size_t j = sizeClass - kSmallClasses;
    const std::size_t base = kSmallLimit << (j / kPerDoubling);
    return base + (j % kPerDoubling + 1) * (base / kPerDoubling);
}

Header* HeaderOf(const void* p) {
    return reinterpret_cast<Header*>(static_cast<char*>(const_cast<void*>(p)) - sizeof(Header));
}

} // namespace

SqliteMemoryPool::SqliteMemoryPool(std::size_t chunkBytes, std::size_t maxChunks, std::size_t reserveChunks)
    : chunkBytes_(chunkBytes), maxChunks_(maxChunks) {
    chunks_.reserve(maxChunks);
    for (std::size_t i = 0; i < reserveChunks && i < maxChunks; ++i)
        if (char* chunk = static_cast<char*>(std::malloc(chunkBytes))) chunks_.push_back(chunk);
    if (!chunks_.empty()) {
        cursor_ = chunks_[0];
        limit_ = cursor_ + chunkBytes_;
    }
}

SqliteMemoryPool::~SqliteMemoryPool() {
    for (char* chunk : chunks_) std::free(chunk);
}

std::size_t SqliteMemoryPool::RoundUp(std::size_t bytes) {
    return bytes <= kMaxPooled ? BytesOf(ClassOf(bytes)) : (bytes + 7) & ~std::size_t(7);
}

std::size_t SqliteMemoryPool::SizeOf(const void* p) { return p ? HeaderOf(p)->bytes : 0; }

char* SqliteMemoryPool::CarveLocked(std::size_t blockBytes) {
    if (blockBytes > chunkBytes_) return nullptr;
    if (std::size_t(limit_ - cursor_) < blockBytes) {
        // The tail of the old chunk stays unused: less than one block of the largest class.
        if (carving_ + 1 >= chunks_.size()) {
            if (chunks_.size() >= maxChunks_) return nullptr;
            char* chunk = static_cast<char*>(std::malloc(chunkBytes_));
            if (!chunk) return nullptr;
            chunks_.push_back(chunk);
        }
        if (cursor_) ++carving_;
        cursor_ = chunks_[carving_];
        limit_ = cursor_ + chunkBytes_;
    }
    char* block = cursor_;
    cursor_ += blockBytes;
    return block;
}

void* SqliteMemoryPool::Allocate(std::size_t bytes) {
    if (bytes <= kMaxPooled) {
        const std::size_t c = ClassOf(bytes);
        std::lock_guard lock(mutex_);
        if (FreeBlock* b = freeLists_[c]) {
            freeLists_[c] = b->next;
            return b;
        }
        if (char* block = CarveLocked(sizeof(Header) + BytesOf(c))) {
            *reinterpret_cast<Header*>(block) = Header{BytesOf(c), std::uint32_t(c)};
            return block + sizeof(Header);
        }
    }
    // Too large for a class, or the pool is at its cap.
    const std::size_t usable = RoundUp(bytes);
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + usable));
    if (!h) return nullptr;
    *h = Header{usable, kUnpooled};
    std::lock_guard lock(mutex_);
    ++mallocCount_;
    return h + 1;
}

void* SqliteMemoryPool::Reallocate(void* p, std::size_t bytes) {
    if (!p) return Allocate(bytes);
    const std::size_t old = SizeOf(p);
    if (bytes <= old) return p;
    void* moved = Allocate(bytes);
    if (!moved) return nullptr; // the old block stays valid, as realloc promises
    std::memcpy(moved, p, old);
    Free(p);
    return moved;
}

void SqliteMemoryPool::Free(void* p) {
    if (!p) return;
    Header* h = HeaderOf(p);
    if (h->sizeClass == kUnpooled) {
        std::free(h);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    std::lock_guard lock(mutex_);
    b->next = freeLists_[h->sizeClass];
    freeLists_[h->sizeClass] = b;
}

std::size_t SqliteMemoryPool::ChunkCount() const {
    std::lock_guard lock(mutex_);
    return chunks_.size();
}

std::size_t SqliteMemoryPool::MallocCount() const {
    std::lock_guard lock(mutex_);
    return mallocCount_;
}

namespace {

// The library's allocator hook is process-wide and set once before it initialises, so the pool behind
// it has no owner: it is made on first use and never destroyed, as SQLite may free memory during
// static teardown. A profile connection's working set (schema, statements, the page cache's first
// pages and the 64 KiB buffer its first write takes) is under half a megabyte; the cap bounds what a
// long session or a large profile can take.
SqliteMemoryPool& ProcessPool() {
    static SqliteMemoryPool* pool = new SqliteMemoryPool(1024 * 1024, 4, 1);
    return *pool;
}

void* PoolMalloc(int bytes) { return ProcessPool().Allocate(static_cast<std::size_t>(bytes)); }
void PoolFree(void* p) { ProcessPool().Free(p); }
void* PoolRealloc(void* p, int bytes) { return ProcessPool().Reallocate(p, static_cast<std::size_t>(bytes)); }
int PoolSize(void* p) { return static_cast<int>(SqliteMemoryPool::SizeOf(p)); }
int PoolRoundup(int bytes) { return static_cast<int>(SqliteMemoryPool::RoundUp(static_cast<std::size_t>(bytes))); }
int PoolInit(void*) { return SQLITE_OK; }
void PoolShutdown(void*) {}

} // namespace

bool InstallSqliteMemoryPool() {
    static const bool installed = [] {
        ProcessPool();
        sqlite3_mem_methods methods{PoolMalloc, PoolFree, PoolRealloc, PoolSize, PoolRoundup,
                                    PoolInit,   PoolShutdown, nullptr};
        // Refused (SQLITE_MISUSE) once the library has initialised; it then keeps its own allocator.
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    return installed;
}

} // namespace kestrel
