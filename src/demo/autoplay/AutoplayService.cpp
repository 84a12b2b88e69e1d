/*
 * Drives the operator from the world's frame callbacks.
 */
#include "demo/autoplay/AutoplayService.h"

#include "platform/core/World.h"

namespace kestrel {

void AutoplayService::OnFrameBegin(World& world) {
    // The first frame presses F3, the second releases it, and the count then stays at 2.
    if (frames_ < 2) world.input().SetKey(KeyCode::F3, frames_++ == 0);
    op_.BeforeFrame();
}

void AutoplayService::OnFrameEnd(World& world) {
    op_.AfterFrame();
    if (op_.finished()) world.RequestQuit();
}

} // namespace kestrel
