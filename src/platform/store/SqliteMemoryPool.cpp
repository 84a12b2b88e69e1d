#include "platform/store/SqliteMemoryPool.h"

#include <sqlite3.h>

namespace kestrel {

BlockPoolDesc SqlitePoolDesc() {
    return BlockPoolDesc{.largestClass = 128 * 1024,
                         .chunkBytes = 1024 * 1024,
                         .maxChunks = 4,
                         .reserveChunks = 1,
                         .threadSafe = true};
}

namespace {

// The library's allocator hook is process-wide and set once before it initialises, so the pool behind
// it has no owner: it is made on first use and never destroyed, as SQLite may free memory during
// static teardown.
BlockPool& ProcessPool() {
    static BlockPool* pool = new BlockPool(SqlitePoolDesc());
    return *pool;
}

void* PoolMalloc(int bytes) { return ProcessPool().Allocate(static_cast<std::size_t>(bytes)); }
void PoolFree(void* p) { BlockPool::Free(p); }
void* PoolRealloc(void* p, int bytes) { return ProcessPool().Reallocate(p, static_cast<std::size_t>(bytes)); }
int PoolSize(void* p) { return static_cast<int>(BlockPool::SizeOf(p)); }
int PoolRoundup(int bytes) { return static_cast<int>(ProcessPool().RoundUp(static_cast<std::size_t>(bytes))); }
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
