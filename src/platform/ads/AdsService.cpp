/*
 * Ticks the advertising backend with unscaled time, so its timers run on while the game is paused.
 */
#include "platform/ads/AdsService.h"

#include "platform/ads/LocalAdvertising.h"
#include "platform/core/World.h"

namespace kestrel::ads {

// Null when the platform is some other backend.
LocalAdvertising* AdsService::local() { return dynamic_cast<LocalAdvertising*>(platform_.get()); }

void AdsService::OnFrameBegin(World& world) { platform_->Tick(world, world.time().unscaledDeltaTime()); }

} // namespace kestrel::ads
