#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

/// Memory for the frames of one world's routines. A routine started again and again (a hostile's
/// burst of shots) would otherwise take a fresh frame from the heap each time; here a frame given
/// back goes to a free list of its size class and the next routine of about that size takes it.
///
/// Blocks come in slabs per size class; a class holds at most kMaxSlabs of them, and frames beyond
/// that (or larger than the largest class) come from the heap, so the memory kept stays bounded.
/// Every block starts with a header naming its pool, so a frame can be given back without knowing
/// where it came from. The world closes its pool when it goes; a frame still alive then (a Routine
/// made and never started, held past its world) keeps the pool's memory until it is given back too.
/// Single-threaded, like the world that owns it.
class RoutineFramePool {
public:
    static RoutineFramePool* Create();
    RoutineFramePool(const RoutineFramePool&) = delete;
    RoutineFramePool& operator=(const RoutineFramePool&) = delete;

    /// Memory for a frame of `bytes`, aligned like operator new's.
    void* Allocate(std::size_t bytes);
    /// Gives back a frame from any pool's Allocate, or from AllocateUnpooled.
    static void Free(void* frame) noexcept;
    /// A frame from the heap, for a routine that has no world to take it from.
    static void* AllocateUnpooled(std::size_t bytes);
    /// The owner is gone: free lists are emptied, and the pool deletes itself once no frame is out.
    void Close() noexcept;

    /// Frames waiting in free lists (tests, diagnostics).
    std::size_t FreeCount() const;

private:
    struct alignas(alignof(std::max_align_t)) Header {
        RoutineFramePool* pool; ///< null for a heap frame
        uint32_t sizeClass;
    };
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kClasses = 5;
    /// Block sizes, header included.
    static constexpr std::array<std::size_t, kClasses> kClassBytes{128, 256, 512, 1024, 2048};
    static constexpr std::size_t kBlocksPerSlab = 16;
    static constexpr std::size_t kMaxSlabs = 4;

    RoutineFramePool();
    ~RoutineFramePool();
    static int ClassFor(std::size_t bytes);
    bool Grow(std::size_t sizeClass);
    void Give(Header* block) noexcept;

    std::array<FreeBlock*, kClasses> free_{};
    std::array<uint32_t, kClasses> slabCount_{};
    std::vector<void*> slabs_;
    std::size_t out_ = 0; ///< pooled blocks handed out and not yet given back
    bool closed_ = false;
};

} // namespace kestrel
