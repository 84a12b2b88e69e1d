#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace kestrel {

template <class T> class TypeInfo;

/// A filled rectangle, or a sprite stretched over its RectTransform.
class UiImage final : public Component {
public:
    std::string sprite; ///< texture resource name; "" for a plain colour
    Color color{1, 1, 1, 1};
    bool raycastTarget = true; ///< panels block clicks to what lies beneath

    static void Reflect(TypeInfo<UiImage>& t);
};

} // namespace kestrel
