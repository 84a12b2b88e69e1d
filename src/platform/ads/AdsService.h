#pragma once
// The world's advertising SDK: one per run, so a start-up in the menu serves the mission's report
// too. It ticks the SDK at the start of each frame, so its events reach the game where a network
// SDK's callbacks would, before the components' Update.
#include <memory>

#include "platform/ads/AdvertisingPlatform.h"
#include "platform/core/Service.h"

namespace kestrel::ads {

class LocalAdvertising;

class AdsService final : public Service {
public:
    explicit AdsService(std::unique_ptr<AdvertisingPlatform> platform) : platform_(std::move(platform)) {}

    AdvertisingPlatform& platform() { return *platform_; }
    /// The local backend when that is what runs (its settings come from the build's data).
    LocalAdvertising* local();

    void OnFrameBegin(World& world) override;

private:
    std::unique_ptr<AdvertisingPlatform> platform_;
};

} // namespace kestrel::ads
