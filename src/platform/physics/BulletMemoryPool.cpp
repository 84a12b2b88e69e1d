#include "platform/physics/BulletMemoryPool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <mutex>
#include <new>

namespace kestrel::physics {

BlockPoolDesc BulletPoolDesc() {
    return BlockPoolDesc{
        .largestClass = 64 * 1024, .chunkBytes = 1024 * 1024, .reserveChunks = 4, .threadSafe = true};
}

void* AllocateBulletBlock(BlockPool& pool, std::size_t bytes) {
    void* p = bytes <= pool.LargestClass() ? pool.TryAllocate(bytes) : std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeBulletBlock(BlockPool& pool, void* p) {
    if (pool.Owns(p)) BlockPool::Free(p);
    else std::free(p); // a big request, memory handed out before the pool was installed, or null
}

namespace {

// The one process-wide object in the physics layer: the library's allocator hook is a process-wide
// pair of plain function pointers, so the pool behind it has to be reachable without an owner. It is
// deliberately never destroyed, because the library may free blocks during static teardown.
BlockPool& ProcessPool() {
    static BlockPool* pool = new BlockPool(BulletPoolDesc());
    return *pool;
}

void* PoolAlloc(std::size_t bytes) { return AllocateBulletBlock(ProcessPool(), bytes); }
void PoolFree(void* p) { FreeBulletBlock(ProcessPool(), p); }

} // namespace

void InstallBulletMemoryPool() {
    static std::once_flag once;
    // The unaligned hooks: the library keeps wrapping them for its aligned requests (it asks for a
    // little more and aligns inside the block, keeping the real pointer for the free).
    std::call_once(once, [] {
        ProcessPool();
        btAlignedAllocSetCustom(PoolAlloc, PoolFree);
    });
}

} // namespace kestrel::physics
