#pragma once
// Base of every component the renderer reads (meshes, cameras, lights, lines, particles, text):
// it registers with the world's RenderService while enabled, so drawing visits only these and never
// scans the whole world.
#include "platform/core/Component.h"
#include "platform/math/Matrix4.h"

namespace kestrel {

class RenderService;
struct RenderFrame;
class RenderComponent;

/// What a component gets while the frame is being built.
struct RenderContext {
    RenderFrame& frame;
    RenderService& service;
    /// Share of a fixed step since the last one (poses moved by fixed steps are blended by it).
    float alpha = 0.0f;

    /// The component's world matrix for drawing: blended between the last two fixed steps when only
    /// a fixed step moved it (physics), its current pose otherwise.
    Matrix4 WorldMatrix(const RenderComponent& c) const;
    Vec3 WorldPosition(const RenderComponent& c) const;
    Quat WorldRotation(const RenderComponent& c) const;
};

class RenderComponent : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    /// Adds what this component draws (or contributes) to the frame.
    virtual void Collect(RenderContext& ctx) = 0;

    // Pose bookkeeping for interpolation, kept by the service.
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        bool operator==(const Pose&) const = default;
    };
    Pose previousStepPose_, stepPose_;
    bool hasStepPose_ = false;
    size_t serviceSlot_ = size_t(-1);

protected:
    RenderService* renderService() const;
};

} // namespace kestrel
