#pragma once
// The wall clock the stored timers read: the advert cool-down and the daily missions count on while
// the game is closed, so they subtract the time of day between two runs. It lives in the world, so a
// test (or --clock-offset) can move it without touching the machine's clock or waiting hours.
#include <chrono>

#include "platform/core/Service.h"

namespace kestrel {

class World;

class WallClock final : public Service {
public:
    explicit WallClock(std::chrono::seconds offset = std::chrono::seconds{0}) : offset_(offset) {}

    /// The machine's time moved by the offset.
    std::chrono::system_clock::time_point Now() const { return std::chrono::system_clock::now() + offset_; }
    /// Moves the clock on (or back, when negative) by `by` from where it stands.
    void Advance(std::chrono::seconds by) { offset_ += by; }
    std::chrono::seconds offset() const { return offset_; }

private:
    std::chrono::seconds offset_;
};

/// Now by the world's clock; the machine's when the world has none.
std::chrono::system_clock::time_point WallClockNow(const World& world);

} // namespace kestrel
