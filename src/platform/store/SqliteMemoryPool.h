#pragma once
// SQLite's own memory comes from a bounded block pool (platform/core/BlockPool.h).
//
// The system library is built without per-connection lookaside, so every statement step mallocs and
// frees its cursor and record buffers: a frame that saves the profile reached malloc a dozen times.
// From the pool those blocks come back from free lists, so a save in the middle of a mission
// allocates nothing once the profile is open. Requests above the largest class, and every request
// once the pool is at its bound, get heap blocks that carry the same header, which is what lets the
// hook answer SQLite's size and realloc calls for any block.
#include "platform/core/BlockPool.h"

namespace kestrel {

/// The pool's description: classes up to 128 KiB, at most four 1 MiB chunks (one reserved), and
/// thread-safe, as the hook is process-wide. A profile connection's working set (schema, statements,
/// the page cache's first pages and the 64 KiB buffer its first write takes) is under half a megabyte;
/// the bound keeps a long session or a large profile from taking more.
BlockPoolDesc SqlitePoolDesc();

/// Routes SQLite's memory through one process-wide pool, through the library's allocator hook. Must
/// run before anything in the process opens a database; idempotent and thread-safe. False when SQLite
/// was already in use, in which case it keeps its own allocator.
bool InstallSqliteMemoryPool();

} // namespace kestrel
