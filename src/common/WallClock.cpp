/*
 * Looks the clock service up on every call, so a world may do without one.
 */
#include "common/WallClock.h"

#include "platform/core/World.h"

namespace kestrel {

std::chrono::system_clock::time_point WallClockNow(const World& world) {
    if (const WallClock* clock = world.GetService<WallClock>()) return clock->Now();
    return std::chrono::system_clock::now();
}

} // namespace kestrel
