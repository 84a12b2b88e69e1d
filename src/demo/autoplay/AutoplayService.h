#pragma once
// Runs an autoplay operator inside a loop the app does not write itself (the window's): it decides
// at the start of each frame, for the next one, as a person's input also lands a frame later there,
// and asks the world to quit once the operator is done.
#include "demo/autoplay/AutoplayOperator.h"
#include "platform/core/Service.h"

namespace kestrel {

class AutoplayService final : public Service {
public:
    explicit AutoplayService(AutoplayOperator& op) : op_(op) {}
    void OnFrameBegin(World&) override { op_.BeforeFrame(); }
    void OnFrameEnd(World& world) override;

private:
    AutoplayOperator& op_;
};

} // namespace kestrel
