#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/SlotMap.h"

using namespace kestrel;

namespace {

using Names = SlotMap<std::string, struct NameTag>;
using NameId = Names::HandleType;

// Ids of two kinds never stand in for each other, however alike their maps.
static_assert(!std::is_convertible_v<Handle<struct BodyTag>, Handle<struct ColliderTag>>);
static_assert(!std::is_constructible_v<Handle<struct BodyTag>, Handle<struct ColliderTag>>);

std::vector<uint32_t> LiveIndices(const Names& names) {
    std::vector<uint32_t> out;
    for (auto [handle, name] : names) out.push_back(handle.index);
    return out;
}

} // namespace

TEST(SlotMap, AHandleGoesStaleWhenFreedAndStaysStaleOnceItsSlotIsReused) {
    Names names;
    const NameId a = names.insert("a"), b = names.insert("b"), c = names.insert("c");
    ASSERT_TRUE(names.erase(b));
    const NameId d = names.insert("d"); // takes b's slot
    ASSERT_TRUE(names.erase(a));
    EXPECT_FALSE(names.erase(a)) << "a second free of the same handle does nothing";
    ASSERT_EQ(d.index, b.index);
    EXPECT_NE(d, b);

    struct Row {
        const char* what;
        NameId handle;
        std::optional<std::string> value;
    };
    for (const Row& r : {Row{"freed, slot still empty", a, std::nullopt},
                         Row{"freed, slot now someone else's", b, std::nullopt},
                         Row{"the newcomer in that slot", d, "d"},
                         Row{"never freed", c, "c"},
                         Row{"the empty handle, though slot 0 was used", NameId{}, std::nullopt},
                         Row{"an index past the last slot", NameId{7, 1}, std::nullopt},
                         Row{"a generation its slot never had", NameId{c.index, c.generation + 3}, std::nullopt}}) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(names.contains(r.handle), r.value.has_value());
        const std::string* got = names.get(r.handle);
        ASSERT_EQ(got != nullptr, r.value.has_value());
        if (got) {
            EXPECT_EQ(*got, *r.value);
        }
    }
    EXPECT_TRUE(NameId{}.valid() == false && a.valid()) << "valid() tells set handles from empty ones, live or not";
    EXPECT_EQ(names.size(), 2u);
    // Freed slots keep their last value until reused: an owner may still read a record it is tearing down.
    EXPECT_EQ(names[a.index], "a");
}

TEST(SlotMap, FreedSlotsAreReusedLastFreedFirstThenTheMapGrows) {
    struct Row {
        std::vector<uint32_t> freed;
        std::vector<uint32_t> reused; ///< slots the next inserts take, in order
    };
    for (const Row& r : {Row{{3, 1, 4}, {4, 1, 3, 6}}, Row{{0}, {0, 6}}, Row{{5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6}},
                         Row{{}, {6}}}) {
        SCOPED_TRACE(testing::PrintToString(r.freed));
        // Two maps fed the same calls must hand out the same ids: that is what replays rely on.
        std::vector<NameId> runs[2];
        for (auto& run : runs) {
            Names names;
            std::vector<NameId> ids;
            for (int i = 0; i < 6; ++i) ids.push_back(names.insert(std::to_string(i)));
            for (uint32_t slot : r.freed) ASSERT_TRUE(names.erase(ids[slot]));
            for (size_t i = 0; i < r.reused.size(); ++i) run.push_back(names.insert("new"));
            std::vector<uint32_t> got;
            for (NameId id : run) got.push_back(id.index);
            EXPECT_EQ(got, r.reused);
            for (size_t i = 0; i < run.size(); ++i)
                EXPECT_EQ(run[i].generation, i < r.freed.size() ? 2u : 1u) << "a reused slot's next generation";
            // Iteration visits every live value once, in slot order, whatever the order of reuse.
            EXPECT_EQ(LiveIndices(names), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST(SlotMap, ReservedRoomHoldsEveryValueInPlaceThroughChurn) {
    constexpr size_t kRoom = 64;
    Names names;
    names.reserve(kRoom);
    const size_t capacity = names.capacity();
    ASSERT_GE(capacity, kRoom);
    const NameId first = names.insert("first");
    const std::string* where = names.get(first);
    std::vector<NameId> ids;
    while (names.size() < kRoom) ids.push_back(names.insert("x"));
    // Free and refill in a shifting pattern, as a fight's spawns and deaths do.
    for (int round = 0; round < 200; ++round) {
        for (size_t i = size_t(round) % 3; i < ids.size(); i += 3) ASSERT_TRUE(names.erase(ids[i]));
        for (size_t i = size_t(round) % 3; i < ids.size(); i += 3) ids[i] = names.insert("y");
    }
    EXPECT_EQ(names.size(), kRoom);
    EXPECT_EQ(names.slotCount(), kRoom) << "freed slots are reused before new ones are made";
    EXPECT_EQ(names.capacity(), capacity);
    EXPECT_EQ(names.get(first), where) << "values moved: the slots were reallocated";
}
