/*
 * Exposes the ambient colour and sky name to reflection; the defaults repeat the header's
 * initialisers, so change both together.
 */
#include "mission/RenderSettingsStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void RenderSettingsStandIn::Reflect(TypeInfo<RenderSettingsStandIn>& t) {
    t.field("ambientColor", &RenderSettingsStandIn::ambientColor, Color{0.35f, 0.37f, 0.42f, 1.0f});
    t.field("skybox", &RenderSettingsStandIn::skybox, std::string("Day"));
}

} // namespace kestrel
