#include "platform/render/Light.h"

#include "platform/core/Reflect.h"
#include "platform/render/RenderFrame.h"

KESTREL_ENUM(kestrel::LightType, {"Directional", kestrel::LightType::Directional}, {"Point", kestrel::LightType::Point},
             {"Spot", kestrel::LightType::Spot})
KESTREL_ENUM(kestrel::LightShadows, {"None", kestrel::LightShadows::None}, {"Hard", kestrel::LightShadows::Hard},
             {"Soft", kestrel::LightShadows::Soft})

namespace kestrel {

void Light::Reflect(TypeInfo<Light>& t) {
    t.field("lightType", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range).doc("metres");
    t.field("spotAngle", &Light::spotAngle).doc("full cone, degrees");
    t.field("shadows", &Light::shadows);
    t.field("shadowStrength", &Light::shadowStrength).doc("0..1");
}

void Light::Collect(RenderContext& ctx) {
    LightDesc l;
    l.type = type;
    l.position = ctx.WorldPosition(*this);
    l.direction = ctx.WorldRotation(*this) * Vec3::Forward();
    l.color = color;
    l.intensity = intensity;
    l.range = range;
    l.spotAngle = spotAngle;
    l.shadows = shadows != LightShadows::None;
    l.shadowStrength = shadowStrength;
    ctx.frame.lights.push_back(l);
}

} // namespace kestrel
