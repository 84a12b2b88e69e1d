#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace kestrel {

template <class T> class TypeInfo;

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

/// A label drawn inside its RectTransform.
class UiText final : public Component {
public:
    std::string text;
    int32_t fontSize = 24; ///< canvas units
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    bool raycastTarget = false; ///< labels let clicks through to what is under them
    /// Draws <color=#RRGGBB>...</color> spans in their colour instead of showing the tags.
    bool richText = true;
    /// Breaks lines at spaces to fit the width; off, a line runs on and is cut at the edge.
    bool wrap = false;
    /// Drawn around the glyphs so the text reads on any wall behind it; clear draws none.
    Color outline = Color::Clear();
    /// Neither drawn nor reported as shown while set: a value the game may not show yet (money whose
    /// save is still on its way to the disk). Presentation only, so not part of the world's state.
    bool withheld = false;

    static void Reflect(TypeInfo<UiText>& t);
};

} // namespace kestrel
