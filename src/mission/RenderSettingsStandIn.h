#pragma once
// Stand-in for the scene's render settings (ambient light and sky) until the renderer's component is
// in: the level holder writes the map's look here. The sky is named by material ("Day", "Night").
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace kestrel {

template <class T> class TypeInfo;

class RenderSettingsStandIn final : public Component {
public:
    Color ambientColor{0.35f, 0.37f, 0.42f, 1.0f};
    std::string skybox = "Day";

    static void Reflect(TypeInfo<RenderSettingsStandIn>& t);
};

} // namespace kestrel
