#pragma once
// Runs an autoplay operator inside a loop the app does not write itself (the window's): it decides
// at the start of each frame, for the next one, as a person's input also lands a frame later there,
// and asks the world to quit once the operator is done. It presses F3 at the start, so whoever
// watches the run sees its frame and tick times.
#include "demo/autoplay/AutoplayOperator.h"
#include "platform/core/Service.h"

namespace kestrel {

class AutoplayService final : public Service {
public:
    explicit AutoplayService(AutoplayOperator& op) : op_(op) {}
    void OnFrameBegin(World& world) override;
    void OnFrameEnd(World& world) override;

private:
    AutoplayOperator& op_;
    int frames_ = 0;
};

} // namespace kestrel
