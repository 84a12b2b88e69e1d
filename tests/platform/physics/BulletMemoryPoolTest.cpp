/*
 * Drives a block pool through AllocateBulletBlock and FreeBulletBlock with no physics world
 * involved. Requests up to the largest class must come from memory the pool owns and return to it,
 * while bigger or foreign pointers must pass through without changing the pool's counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/physics/BulletMemoryPool.h"

using namespace kestrel;
using namespace kestrel::physics;

TEST(BulletMemoryPool, ARagdollBuiltAndTornDownReusesItsBlocksWithoutGrowing) {
    BlockPool pool(BulletPoolDesc());
    const std::size_t reserved = pool.ChunkCount();
    ASSERT_GT(reserved, 0u);
    // A ragdoll's worth of mixed sizes, up to the largest class, built and torn down many times.
    const std::size_t sizes[] = {24, 100, 176, 256, 300, 2000, 8192, 65536};
    std::vector<void*> first;
    for (int round = 0; round < 50; ++round) {
        std::vector<void*> blocks;
        for (std::size_t s : sizes) {
            void* p = AllocateBulletBlock(pool, s);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % BlockPool::kAlignment, 0u) << s;
            EXPECT_TRUE(pool.Owns(p)) << s;
            // Filling all s bytes would run into a neighbour if the block were shorter than asked
            // for.
            std::memset(p, 0xAB, s);
            blocks.push_back(p);
        }
        if (round == 0) first = blocks;
        else EXPECT_EQ(blocks, first) << "round " << round << " reuses the same blocks";
        // Last out, first back: the comparison above is by position, so the order of freeing may
        // matter where two sizes share a class.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) FreeBulletBlock(pool, *it);
    }
    EXPECT_EQ(pool.ChunkCount(), reserved) << "steady state must not take new chunks";
}

TEST(BulletMemoryPool, LargeAndForeignPointersGoBackToMalloc) {
    BlockPool pool(BulletPoolDesc());
    const std::size_t reserved = pool.ChunkCount();
    // One byte past the largest class is the smallest request the pool must turn away.
    void* big = AllocateBulletBlock(pool, pool.LargestClass() + 1);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(pool.Owns(big));
    std::memset(big, 0, pool.LargestClass() + 1);
    FreeBulletBlock(pool, big);
    // Memory handed out before the pool was installed is released through it later.
    void* foreign = std::malloc(48);
    EXPECT_FALSE(pool.Owns(foreign));
    FreeBulletBlock(pool, foreign);
    FreeBulletBlock(pool, nullptr);
    EXPECT_EQ(pool.ChunkCount(), reserved) << "large requests never take a chunk";
    EXPECT_EQ(pool.HeapBlockCount(), 0u) << "nor a heap block with the pool's header";
}
