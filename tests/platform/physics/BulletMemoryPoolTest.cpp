/*
 * Checks a pool that rounds requests up to size classes, serves them from chunks and passes
 * anything above kMaxPooled to malloc. The tests look at it from outside, through returned
 * addresses, Owns and ChunkCount: a freed block should come back for the same class, and Free must
 * accept pointers the pool never handed out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/physics/BulletMemoryPool.h"

using namespace kestrel::physics;

TEST(BulletMemoryPool, FreedBlocksAreReusedWithoutGrowing) {
    // Asking for one chunk up front takes it at once; a pool built without an argument starts with
    // none, as the last test shows.
    BulletMemoryPool pool(1);
    ASSERT_EQ(pool.ChunkCount(), 1u);
    // A ragdoll's worth of mixed sizes, built and torn down many times.
    const std::size_t sizes[] = {24, 100, 176, 256, 300, 2000, 8192, 65536};
    std::vector<void*> first;
    for (int round = 0; round < 50; ++round) {
        std::vector<void*> blocks;
        for (std::size_t s : sizes) {
            void* p = pool.Allocate(s);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % BulletMemoryPool::kAlignment, 0u) << s;
            EXPECT_TRUE(pool.Owns(p));
            // Fills the whole request, so a block overlapping a neighbour or the pool's own data
            // would do damage that later rounds can reveal.
            std::memset(p, 0xAB, s);
            blocks.push_back(p);
        }
        if (round == 0) first = blocks;
        else EXPECT_EQ(blocks, first) << "round " << round << " reuses the same blocks";
        // Freed in reverse so that a last-in, first-out free list returns the same blocks in the
        // same order, even where two sizes share a class.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) pool.Free(*it);
    }
    EXPECT_EQ(pool.ChunkCount(), 1u) << "steady state must not take new chunks";
    void* again = pool.Allocate(100);
    EXPECT_EQ(again, first[1]) << "the freed block of the same class comes back";
    pool.Free(again);
}

TEST(BulletMemoryPool, SizeClassBoundaries) {
    struct Case {
        // A class of 0 means the request is too large to pool, as for 65537.
        std::size_t request, classBytes;
    } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {255, 256}, {256, 256}, {257, 512},
                 {512, 512}, {513, 1024}, {65535, 65536}, {65536, 65536}, {65537, 0}};
    for (const Case& c : cases) EXPECT_EQ(BulletMemoryPool::ClassBytes(c.request), c.classBytes) << c.request;

    BulletMemoryPool pool;
    // Neighbouring blocks of one class never overlap: writing the full class size leaves the other intact.
    char* a = static_cast<char*>(pool.Allocate(256));
    char* b = static_cast<char*>(pool.Allocate(256));
    std::memset(a, 1, 256);
    std::memset(b, 2, 256);
    EXPECT_EQ(a[255], 1);
    EXPECT_EQ(b[0], 2);
    // Different classes do not share free lists.
    pool.Free(a);
    // 257 needs the 512 class, so the 256 block freed just before must not be handed out for it.
    void* c = pool.Allocate(257);
    EXPECT_NE(c, a);
    pool.Free(b);
    pool.Free(c);
}

TEST(BulletMemoryPool, LargeAndForeignPointersGoBackToMalloc) {
    BulletMemoryPool pool;
    void* big = pool.Allocate(BulletMemoryPool::kMaxPooled + 1);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(pool.Owns(big));
    std::memset(big, 0, BulletMemoryPool::kMaxPooled + 1);
    pool.Free(big);
    // Memory handed out before the pool was installed is released through it later.
    void* foreign = std::malloc(48);
    EXPECT_FALSE(pool.Owns(foreign));
    pool.Free(foreign);
    pool.Free(nullptr);
    EXPECT_EQ(pool.ChunkCount(), 0u) << "large requests never take a chunk";
}
