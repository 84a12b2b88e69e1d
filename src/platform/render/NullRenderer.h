#pragma once
#include "platform/render/Renderer.h"

namespace kestrel {

/// Keeps resources as records and draws nothing: the backend of headless runs and of every
/// simulation test.
class NullRenderer final : public Renderer {
public:
    const char* Name() const override { return "null"; }
    bool IsNull() const override { return true; }
    void Render(const RenderFrame& frame) override;
    bool ReadPixels(Image&) override { return false; }
    /// Frames handed to Render so far.
    uint64_t FrameCount() const { return frames_; }

private:
    uint64_t frames_ = 0;
};

} // namespace kestrel
