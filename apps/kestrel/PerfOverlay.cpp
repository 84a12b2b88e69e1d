/*
 * Takes a frame time and a tick time on each Draw and, while the panel is shown, turns them into
 * averages and peaks about twice a second. A timer service added to the world measures the tick,
 * and Draw samples its last value. Draw calls and link figures are read at the refresh itself, not
 * averaged. Between refreshes the same four lines are drawn again.
 */
#include "PerfOverlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/core/Service.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/ui/UiImGui.h"

namespace kestrel {

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// Times the world's frame from the start of the components' work to the end of the frame (added
/// last, so it brackets every other service's end-of-frame work too).
class TickTimer final : public Service {
public:
    void OnFrameBegin(World&) override { start_ = Clock::now(); }
    void OnFrameEnd(World&) override { lastMs = Ms(Clock::now() - start_); }
    double lastMs = 0.0;

private:
    Clock::time_point start_;
};

/// Averages and peaks over half a second, so the numbers can be read.
struct Window {
    double sum = 0.0, peak = 0.0;
    int count = 0;
    void Add(double v) {
        sum += v;
        peak = std::max(peak, v);
        ++count;
    }
};
} // namespace

struct PerfOverlay::State {
    World& world;
    TickTimer& ticks;
    bool shown = false;
    Clock::time_point lastFrame = Clock::now(), windowStart = Clock::now();
    Window frame, tick;
    char lines[4][96] = {};
    State(World& w, TickTimer& t) : world(w), ticks(t) {}
};

PerfOverlay::PerfOverlay(World& world) : state_(std::make_unique<State>(world, world.AddService<TickTimer>())) {}

// Defined here because the unique_ptr can only delete State where the type is complete.
PerfOverlay::~PerfOverlay() = default;

void PerfOverlay::Draw() {
    State& s = *state_;
    if (s.world.input().GetKeyDown(KeyCode::F3)) s.shown = !s.shown;
    auto now = Clock::now();
    // Sampling goes on while the panel is hidden, so the first refresh after showing it covers the
    // hidden stretch too.
    s.frame.Add(Ms(now - s.lastFrame));
    s.tick.Add(s.ticks.lastMs);
    s.lastFrame = now;
    if (!s.shown) return;

    // The empty first line forces a refresh the first time the panel is shown, even before 500 ms
    // have passed.
    if (Ms(now - s.windowStart) >= 500.0 || s.lines[0][0] == '\0') {
        s.windowStart = now;
        auto avg = [](const Window& w) { return w.count ? w.sum / w.count : 0.0; };
        // The rate comes from the mean frame time: 30 frames totalling 600 ms average 20 ms, which
        // prints as 50 fps.
        std::snprintf(s.lines[0], sizeof s.lines[0], "frame %.2f ms (max %.2f)  %.0f fps", avg(s.frame), s.frame.peak,
                      avg(s.frame) > 0.0 ? 1000.0 / avg(s.frame) : 0.0);
        std::snprintf(s.lines[1], sizeof s.lines[1], "tick  %.2f ms (max %.2f)", avg(s.tick), s.tick.peak);
        int drawCalls = 0;
        if (auto* render = s.world.GetService<RenderService>()) drawCalls = render->renderer().LastStats().drawCalls;
        std::snprintf(s.lines[2], sizeof s.lines[2], "draw calls %d", drawCalls);
        std::snprintf(s.lines[3], sizeof s.lines[3], "offline");
        if (auto* rooms = s.world.GetService<net::RoomService>(); rooms && !rooms->client().OfflineMode()) {
            net::LinkStats link;
            // Loss is scaled from a fraction to a percentage, so 0.025 prints as 2.5 %.
            if (rooms->client().GetLinkStats(link))
                std::snprintf(s.lines[3], sizeof s.lines[3], "ping %.0f ms  loss %.1f %%", link.roundTripMs,
                              link.packetLoss * 100.0);
            else
                std::snprintf(s.lines[3], sizeof s.lines[3], "ping -  loss -  (not connected)");
        }
        // Both windows restart together, so a peak lasts for one refresh; the text stays in the
        // lines until the next.
        s.frame = {};
        s.tick = {};
    }
    // Top centre: the corners belong to the objectives, the pause button and the health.
    const char* lines[] = {s.lines[0], s.lines[1], s.lines[2], s.lines[3]};
    DrawTextPanel(lines);
}

} // namespace kestrel
