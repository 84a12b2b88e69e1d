/*
 * Registers a light's fields for reflection and, in Collect, turns the component into a plain
 * LightDesc appended to the frame's light list.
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
    // The defaults here repeat the member initialisers in Light.h, so the two lists have to change
    // together.
    t.field("lightType", &Light::type, LightType::Point);
    t.field("color", &Light::color, Color::White());
    t.field("intensity", &Light::intensity, 1.0f);
    t.field("range", &Light::range, 10.0f).doc("metres");
    t.field("spotAngle", &Light::spotAngle, 30.0f).doc("full cone, degrees");
    t.field("shadows", &Light::shadows, LightShadows::None);
    t.field("shadowStrength", &Light::shadowStrength, 1.0f).doc("0..1");
}

void Light::Collect(RenderContext& ctx) {
    LightDesc l;
    l.type = type;
    // Position and direction are filled in whatever the light type; the type tells a reader which
    // of them counts.
    l.position = ctx.WorldPosition(*this);
    l.direction = ctx.WorldRotation(*this) * Vec3::Forward();
    l.color = color;
    l.intensity = intensity;
    l.range = range;
    l.spotAngle = spotAngle;
    // Hard and Soft both become true, so the frame doesn't carry the difference.
    l.shadows = shadows != LightShadows::None;
    l.shadowStrength = shadowStrength;
    ctx.frame.lights.push_back(l);
}

} // namespace kestrel
