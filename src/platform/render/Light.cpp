/*
 * Registers the names data uses for light kinds and shadow modes, and turns a light component into
 * an entry of the frame's light list. Reflect reaches through `desc`, so its members sit flat
 * beside `shadows` in data.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflect.h"
#include "platform/render/RenderFrame.h"

KESTREL_ENUM(kestrel::LightType, {"Directional", kestrel::LightType::Directional}, {"Point", kestrel::LightType::Point},
             {"Spot", kestrel::LightType::Spot})
KESTREL_ENUM(kestrel::LightShadows, {"None", kestrel::LightShadows::None}, {"Hard", kestrel::LightShadows::Hard},
             {"Soft", kestrel::LightShadows::Soft})

namespace kestrel {

void Light::Reflect(TypeInfo<Light>& t) {
    t.field("lightType", &Light::desc, &LightDesc::type);
    t.field("color", &Light::desc, &LightDesc::color);
    t.field("intensity", &Light::desc, &LightDesc::intensity);
    t.field("range", &Light::desc, &LightDesc::range).doc("metres");
    t.field("spotAngle", &Light::desc, &LightDesc::spotAngle).doc("full cone, degrees");
    t.field("shadows", &Light::shadows);
    t.field("shadowStrength", &Light::desc, &LightDesc::shadowStrength).doc("0..1");
}

void Light::Collect(RenderContext& ctx) {
    // Works on a copy, so the pose and shadow flag computed for this frame never overwrite the
    // reflected `desc`.
    LightDesc l = desc;
    l.position = ctx.WorldPosition(*this);
    l.direction = ctx.WorldRotation(*this) * Vec3::Forward();
    // Hard and Soft both become true here; the difference between them does not reach the frame.
    l.shadows = shadows != LightShadows::None;
    ctx.frame.lights.push_back(l);
}

} // namespace kestrel
