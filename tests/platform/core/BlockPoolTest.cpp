/*
 * Exercises a pool that serves blocks in rounded size classes carved from chunks and turns to the
 * heap when a request is too large or the chunks are used up. Blocks are given back through a
 * static Free that takes only the pointer, so a block itself leads back to where it came from. The
 * tests follow rounding, reuse, growth, closing and use from several threads, and they fill the
 * blocks with known bytes to show that the memory belongs to the caller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/BlockPool.h"

namespace kestrel {
namespace {

bool Aligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % BlockPool::kAlignment == 0;
}

// Above 256 the rows fit four equal steps per doubling: 257 goes to 320, 513 to 640 and 4360 to
// 5120. The last row is one byte over the largest class, so it is only rounded to the next
// multiple of 16, 131088, and comes from the heap.
TEST(BlockPool, RequestsRoundToTheirClassAndEveryBlockReportsItsSize) {
    struct Case {
        std::size_t request, rounded;
        bool pooled;
    } cases[] = {{0, 16, true},        {1, 16, true},          {16, 16, true},         {17, 32, true},
                 {255, 256, true},     {256, 256, true},       {257, 320, true},       {432, 448, true},
                 {512, 512, true},     {513, 640, true},       {4360, 5120, true},     {65535, 65536, true},
                 {65544, 81920, true}, {131072, 131072, true}, {131073, 131088, false}};
    BlockPool pool(
        {.largestClass = 128 * 1024, .chunkBytes = 256 * 1024, .maxChunks = 4, .reserveChunks = 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(pool.RoundUp(c.request), c.rounded);
        void* p = pool.Allocate(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(p));
        EXPECT_EQ(BlockPool::SizeOf(p), c.rounded);
        EXPECT_EQ(pool.Owns(p), c.pooled);
        void* again = pool.TryAllocate(c.request);
        EXPECT_EQ(again != nullptr, c.pooled) << "TryAllocate answers null above the largest class";
        // In the last row this pointer is null, which Free accepts.
        BlockPool::Free(again);
        // The whole rounded size is the caller's: SQLite uses the slack it is told about.
        std::memset(p, 0x5A, c.rounded);
        BlockPool::Free(p);
    }
    // The heap block was already freed in the loop, so this counts the heap blocks handed out and
    // not those still held.
    EXPECT_EQ(pool.HeapBlockCount(), 1u) << "only the request above the largest class";
    EXPECT_EQ(BlockPool::SizeOf(nullptr), 0u);
}

TEST(BlockPool, FreedBlocksComeBackToTheirClassWithoutGrowing) {
    BlockPool pool({.largestClass = 64 * 1024, .chunkBytes = 1024 * 1024, .reserveChunks = 1});
    // A ragdoll's or a statement step's worth of mixed sizes, made and torn down many times.
    const std::size_t sizes[] = {8, 16, 24, 100, 176, 256, 300, 432, 2000, 4360, 8192, 65536};
    std::vector<void*> first;
    for (int round = 0; round < 50; ++round) {
        std::vector<void*> blocks;
        for (std::size_t s : sizes) {
            void* p = pool.Allocate(s);
            ASSERT_TRUE(Aligned(p)) << s;
            std::memset(p, 0xAB, s);
            blocks.push_back(p);
        }
        if (round == 0)
            first = blocks;
        else
            ASSERT_EQ(blocks, first) << "round " << round << " reuses the same blocks";
        // Giving back in reverse matters where two sizes share a class, as 8 and 16 do. The block
        // freed last is handed out first, so the next round gets the same pointers in the same
        // order.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            BlockPool::Free(*it);
        // With everything given back, the free lists hold one block per size, twelve in all. A
        // larger number would mean that a round had carved new ones.
        EXPECT_EQ(pool.FreeCount(), std::size(sizes));
    }
    EXPECT_EQ(pool.ChunkCount(), 1u) << "steady state takes no new chunks";
    EXPECT_EQ(pool.HeapBlockCount(), 0u);
    // Different classes do not share free lists: a freed 256 is not handed out for 257.
    void* c = pool.Allocate(257);
    EXPECT_NE(c, first[5]);
    EXPECT_EQ(c, first[6]) << "the freed block of the 320 class comes back";
    BlockPool::Free(c);
}

TEST(BlockPool, AFullPoolHandsOutHeapBlocksAndReallocateKeepsContentsAcrossClasses) {
    BlockPool pool({.largestClass = 2048, .chunkBytes = 4096, .maxChunks = 2});
    EXPECT_EQ(pool.ChunkCount(), 0u) << "nothing is reserved unless asked";
    // 40 bytes land in the 48 class, so growing to 48 keeps the pointer and growing to 1500 has to
    // move.
    auto* p = static_cast<unsigned char*>(pool.Allocate(40));
    for (int i = 0; i < 40; ++i)
        p[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(pool.Reallocate(p, 48), p) << "still fits its class";
    // From here on p has been given back and only q may be used.
    auto* q = static_cast<unsigned char*>(pool.Reallocate(p, 1500));
    ASSERT_NE(q, p);
    EXPECT_TRUE(pool.Owns(q));
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], i);

    // Two chunks at most: once they are carved, TryAllocate says no and Allocate goes to the heap.
    std::vector<void*> blocks{q};
    // Takes blocks until the pool refuses, which leaves both chunks used up for this size.
    while (void* b = pool.TryAllocate(1000))
        blocks.push_back(b);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    void* heap = pool.Allocate(1000);
    ASSERT_NE(heap, nullptr);
    EXPECT_FALSE(pool.Owns(heap));
    EXPECT_EQ(BlockPool::SizeOf(heap), 1024u) << "a heap block is rounded like its class";
    EXPECT_EQ(pool.HeapBlockCount(), 1u);
    std::memset(heap, 1, 1000);
    // A pooled block outgrowing the largest class moves to the heap with its contents.
    auto* moved = static_cast<unsigned char*>(pool.Reallocate(q, 9000));
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(pool.Owns(moved));
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(moved[i], i);
    // The first entry still holds q, which the move gave back. Without this line the loop below
    // would free q a second time and never free the moved block.
    blocks.front() = moved;
    blocks.push_back(heap);
    for (void* b : blocks)
        BlockPool::Free(b);
    BlockPool::Free(nullptr);
    void* again = pool.TryAllocate(1000);
    EXPECT_NE(again, nullptr) << "blocks given back are pooled again";
    BlockPool::Free(again);
}

// The pool is created with new and never deleted here. After Close it belongs to its outstanding
// blocks and goes away with the last Free, so the pool pointer is not used again.
TEST(BlockPool, AClosedPoolLastsUntilItsLastBlockIsBack) {
    auto* pool = new BlockPool({.largestClass = 2048, .chunkBytes = 16 * 1024});
    void* a = pool->Allocate(100);
    void* b = pool->Allocate(600);
    pool->Close();
    // Still alive: its blocks can be written and given back; the sanitizer build sees a late delete.
    std::memset(a, 1, 100);
    BlockPool::Free(a);
    std::memset(b, 2, 600);
    BlockPool::Free(b);
    // A heap block needs no pool at all, yet it reports its size and is freed the same way.
    void* orphan = BlockPool::AllocateHeap(64);
    EXPECT_EQ(BlockPool::SizeOf(orphan), 64u);
    BlockPool::Free(orphan);
}

TEST(BlockPool, AThreadSafePoolServesSeveralThreadsAtOnce) {
    BlockPool pool({.largestClass = 4096, .chunkBytes = 64 * 1024, .threadSafe = true});
    std::atomic<int> shared{0};
    // Each thread fills its blocks with its own number and holds up to 32 of them before checking
    // and freeing, so blocks of several threads are out at the same time.
    auto churn = [&pool, &shared](int mark) {
        std::vector<std::pair<unsigned char*, std::size_t>> held;
        auto giveBack = [&] {
            // A block handed to two threads at once would carry the other thread's mark.
            for (auto [p, bytes] : held) {
                if (p[0] != mark || p[bytes - 1] != mark) ++shared;
                BlockPool::Free(p);
            }
            held.clear();
        };
        for (std::size_t i = 0; i < 20000; ++i) {
            // Sizes run from 16 to 3015 bytes, below the largest class, so the pool can serve them
            // all. Thread 1 starts with 147, then 184.
            const std::size_t bytes = 16 + (std::size_t(mark) * 131 + i * 37) % 3000;
            auto* p = static_cast<unsigned char*>(pool.Allocate(bytes));
            std::memset(p, mark, bytes);
            held.push_back({p, bytes});
            if (held.size() == 32) giveBack();
        }
        // 20000 is exactly 625 batches of 32, so nothing is left over now. The call keeps the test
        // free of leaks if either number changes.
        giveBack();
    };
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t)
        threads.emplace_back(churn, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_EQ(pool.HeapBlockCount(), 0u);
    EXPECT_GT(pool.FreeCount(), 0u);
}

#if KESTREL_ENABLE_ASSERTS
TEST(BlockPoolDeath, ABlockGivenBackTwiceStopsTheProgram) {
    BlockPool pool({.largestClass = 2048, .chunkBytes = 16 * 1024});
    void* p = pool.Allocate(64);
    BlockPool::Free(p);
    // The statement runs in a child process, so the second Free ends that process and this one
    // still sees the block as freed once.
    EXPECT_EXIT(BlockPool::Free(p), testing::KilledBySignal(SIGABRT), "");
    BlockPool::Free(pool.Allocate(64)); // the block taken again, so none is out when the pool goes
}
#endif

} // namespace
} // namespace kestrel
