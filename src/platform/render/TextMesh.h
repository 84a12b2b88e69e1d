#pragma once
#include <string>

#include "platform/render/RenderComponent.h"
#include "platform/render/RenderFrame.h"

namespace kestrel {

template <class T> class TypeInfo;

/// World-space text for signs and labels, in the object's xy plane, read from its -z side.
class TextMesh final : public RenderComponent {
public:
    std::string text;
    float characterSize = 0.25f; ///< metres per line
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::MiddleCenter;

    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<TextMesh>& t);
};

} // namespace kestrel
