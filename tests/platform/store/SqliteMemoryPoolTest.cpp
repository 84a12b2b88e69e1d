/*
 * Calls SqliteMemoryPool directly, without SQLite, to check size rounding, reuse of freed blocks,
 * growth and the fallback to malloc. Each test builds its own pool, and the chunk and malloc
 * counters show where its memory came from.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/store/SqliteMemoryPool.h"

namespace kestrel {
namespace {

TEST(SqliteMemoryPool, RequestsRoundToTheirClassAndBlocksReportIt) {
    struct Case {
        std::size_t request, rounded;
    } cases[] = {{1, 16},     {16, 16},     {17, 32},     {256, 256},     {257, 320},   {432, 448},
                 {512, 512},  {513, 640},   {4360, 5120}, {65544, 81920}, {131072, 131072},
                 {131073, 131080}};
    // Above 256 these cases fit four classes per doubling: 513 lies in 512..1024, in steps of 128,
    // and becomes 640. 131073 is past the largest class and only rounds up to a multiple of 8.
    SqliteMemoryPool pool(SqliteMemoryPool::kMaxPooled + 64, 4, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(SqliteMemoryPool::RoundUp(c.request), c.rounded) << c.request;
        void* p = pool.Allocate(c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % SqliteMemoryPool::kAlignment, 0u) << c.request;
        EXPECT_EQ(SqliteMemoryPool::SizeOf(p), c.rounded) << c.request;
        // The whole rounded size is the caller's: SQLite uses the slack it is told about.
        std::memset(p, 0x5A, c.rounded);
        pool.Free(p);
    }
    EXPECT_EQ(pool.MallocCount(), 1u) << "only the request above the largest class";
}

TEST(SqliteMemoryPool, FreedBlocksComeBackWithoutGrowing) {
    SqliteMemoryPool pool(16 * 1024, 4, 1);
    // A statement step's worth: a cursor, a record buffer and a few small cells, made and freed.
    const std::size_t sizes[] = {432, 16, 8, 24, 16, 4360};
    std::vector<void*> first;
    for (int round = 0; round < 100; ++round) {
        std::vector<void*> blocks;
        for (std::size_t s : sizes) blocks.push_back(pool.Allocate(s));
        if (round == 0) first = blocks;
        else EXPECT_EQ(blocks, first) << "round " << round;
        // Requests 16, 8 and 16 share one class. Freeing in reverse lets a last-freed,
        // first-reused list return the same address at each position.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) pool.Free(*it);
    }
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(pool.MallocCount(), 0u);
}

TEST(SqliteMemoryPool, GrowingKeepsTheContentsAndAFullPoolFallsBackToMalloc) {
    SqliteMemoryPool pool(4096, 2, 0);
    EXPECT_EQ(pool.ChunkCount(), 0u);
    auto* p = static_cast<unsigned char*>(pool.Allocate(40));
    for (int i = 0; i < 40; ++i) p[i] = static_cast<unsigned char>(i);
    // 40 and 48 both round to 48, so the block need not move.
    EXPECT_EQ(pool.Reallocate(p, 48), p) << "still fits its class";
    auto* q = static_cast<unsigned char*>(pool.Reallocate(p, 3000));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(q[i], i);

    // Two chunks at most: once they are carved, blocks come from malloc and still free cleanly.
    std::vector<void*> blocks{q};
    // Eight blocks of 1000 round to 1024 each, 8192 bytes; with q's block they outgrow two chunks
    // of 4096.
    for (int i = 0; i < 8; ++i) {
        void* b = pool.Allocate(1000);
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, 1000);
        blocks.push_back(b);
    }
    EXPECT_EQ(pool.ChunkCount(), 2u);
    EXPECT_GT(pool.MallocCount(), 0u);
    auto* moved = static_cast<unsigned char*>(pool.Reallocate(blocks.back(), 9000));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[999], 1);
    // The old pointer is gone after the move, so the list must hold the new one for the loop to
    // free.
    blocks.back() = moved;
    for (void* b : blocks) pool.Free(b);
    pool.Free(nullptr);
}

} // namespace
} // namespace kestrel
