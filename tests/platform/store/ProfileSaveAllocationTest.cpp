// Its own executable: the heap counter replaces malloc for the whole process.
#include <gtest/gtest.h>

#include "platform/diag/HeapCounter.h"
#include "platform/store/ProfileStore.h"
#include "support/TempDir.h"

namespace kestrel {
namespace {

std::unique_ptr<ProfileStore> OpenStore(const test::TempDir& dir) {
    ProfileOpenResult result = ProfileStore::Open({.directory = dir.path()});
    EXPECT_EQ(result.status, ProfileOpenStatus::Ready) << result.message;
    return std::move(result.store);
}

// The end of a mission writes the pay into the profile inside a frame. The library underneath would
// otherwise malloc for every statement it steps, and a fresh profile's first pay adds its keys.
TEST(ProfileSaveAllocations, AMissionsSavesAllocateNothingOnceTheProfileIsOpen) {
    test::TempDir dir;
    {
        auto store = OpenStore(dir);
        store->SetInt("Offline", 1);
        ASSERT_TRUE(store->EndFrame());
    }
    // The next mission: a new connection, a save point at its scene load, then frames that pay.
    auto store = OpenStore(dir);
    ASSERT_TRUE(store->Save());
    store->ReserveKey("Money");
    store->ReserveKey("GamesPlayed");

    bool saved = true;
    diag::SetHeapCounting(true);
    const uint64_t before = diag::HeapAllocations();
    for (int frame = 1; frame <= 3; ++frame) {
        store->SetInt("Money", store->GetInt("Money") + 140);
        store->SetInt("GamesPlayed", frame);
        store->SetInt("Offline", frame % 2);
        saved = store->EndFrame() && saved;
    }
    const uint64_t allocations = diag::HeapAllocations() - before;
    diag::SetHeapCounting(false);

    EXPECT_TRUE(saved);
    EXPECT_EQ(allocations, 0u);
    store.reset();
    auto reopened = OpenStore(dir);
    EXPECT_EQ(reopened->GetInt("Money"), 420) << "the writes really reached the file";
    EXPECT_EQ(reopened->GetInt("GamesPlayed"), 3);
}

} // namespace
} // namespace kestrel
