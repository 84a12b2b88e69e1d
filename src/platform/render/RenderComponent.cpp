/*
 * Ties drawable components to the RenderService and works out the pose they are drawn at. Enabling
 * registers and disabling unregisters, and both do nothing when the world has no such service. The
 * pose functions read the step poses that the service records and blend them by alpha.
 */
#include "platform/render/RenderComponent.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"

namespace kestrel {

RenderService* RenderComponent::renderService() const { return world().GetService<RenderService>(); }

void RenderComponent::OnEnable() {
    if (RenderService* s = renderService()) s->Register(*this);
}

void RenderComponent::OnDisable() {
    if (RenderService* s = renderService()) s->Unregister(*this);
}

namespace {
RenderComponent::Pose Current(const RenderComponent& c) {
    const Transform& t = c.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}
} // namespace

Matrix4 RenderContext::WorldMatrix(const RenderComponent& c) const {
    if (!c.hasStepPose_) return c.transform().localToWorldMatrix();
    const RenderComponent::Pose now = Current(c);
    // A current pose unlike the last step's means something moved the object after that step, so
    // it is drawn where it is now; equal step poses leave nothing to blend. Otherwise x going from
    // 2 to 4 with alpha 0.25 draws at 2.5.
    if (!(now == c.stepPose_) || c.previousStepPose_ == c.stepPose_) return c.transform().localToWorldMatrix();
    const auto& a = c.previousStepPose_;
    const auto& b = c.stepPose_;
    return Matrix4::TRS(Vec3::LerpUnclamped(a.position, b.position, alpha), Quat::Slerp(a.rotation, b.rotation, alpha),
                        Vec3::LerpUnclamped(a.scale, b.scale, alpha));
}

Vec3 RenderContext::WorldPosition(const RenderComponent& c) const { return WorldMatrix(c).MultiplyPoint3x4(Vec3::Zero()); }

// Repeats the tests of WorldMatrix so that rotation and matrix switch between blended and current
// pose together.
Quat RenderContext::WorldRotation(const RenderComponent& c) const {
    if (!c.hasStepPose_) return c.transform().rotation();
    const RenderComponent::Pose now = Current(c);
    if (!(now == c.stepPose_) || c.previousStepPose_ == c.stepPose_) return now.rotation;
    return Quat::Slerp(c.previousStepPose_.rotation, c.stepPose_.rotation, alpha);
}

} // namespace kestrel
