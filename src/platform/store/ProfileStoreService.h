#pragma once
// Plugs a ProfileStore into the world's frame: one hand-over to its writer at the end of each frame that
// wrote, a save point at every scene load (not waited for) and one at quit (waited for). The store stays
// owned by whoever created it.
#include "platform/core/Service.h"

namespace kestrel {

class ProfileStore;

class ProfileStoreService final : public Service {
public:
    /// store must outlive this service.
    explicit ProfileStoreService(ProfileStore& store) : store_(store) {}
    ProfileStore& store() { return store_; }

    void OnFrameEnd(World&) override;
    void OnSceneLoaded(World&) override;
    void OnQuit(World&) override;

private:
    ProfileStore& store_;
};

} // namespace kestrel
