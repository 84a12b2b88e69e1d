#pragma once
#include <cstddef>

#include "platform/core/BlockPool.h"

namespace kestrel::physics {

/// The physics library's own memory comes from a block pool. A hostile's death builds a ragdoll
/// (bodies, shapes, joints, broadphase nodes) and tears it down later; moving bodies churn broadphase
/// tree nodes every step. From the pool those blocks are recycled, so after warm-up a tick never
/// reaches malloc.
///
/// The library's hook frees any pointer it ever got, including memory handed out before the hook
/// was installed, and large requests (above the pool's largest class) go straight to malloc: so a
/// pointer that lies outside the pool's chunks is handed to std::free. The pool is unbounded (it only
/// grows to the peak the game needed) and thread-safe, as the hook is process-wide.

/// The pool's description: classes up to 64 KiB, carved from 1 MiB chunks, four reserved so the
/// first deaths of a mission do not grow it.
BlockPoolDesc BulletPoolDesc();
/// The hook's allocation over `pool`: a pooled block, or malloc's for a large request; throws
/// std::bad_alloc when neither has memory.
void* AllocateBulletBlock(BlockPool& pool, std::size_t bytes);
/// Gives back a block from AllocateBulletBlock or any pointer from malloc.
void FreeBulletBlock(BlockPool& pool, void* p);

/// Routes the physics library's allocations through one process-wide pool. Idempotent and
/// thread-safe; must run before the first physics object is created.
void InstallBulletMemoryPool();

} // namespace kestrel::physics
