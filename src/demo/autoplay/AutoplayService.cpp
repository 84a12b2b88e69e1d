#include "demo/autoplay/AutoplayService.h"

#include "platform/core/World.h"

namespace kestrel {

void AutoplayService::OnFrameEnd(World& world) {
    op_.AfterFrame();
    if (op_.finished()) world.RequestQuit();
}

} // namespace kestrel
