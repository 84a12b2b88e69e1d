/*
 * Registers with reflection the alignment names and the editable fields of the UI's label and
 * image components. It holds no drawing code: the painter reads the same members directly.
 */
#include "platform/core/Reflect.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

// The ImGui backend splits the enum's value into column (value % 3) and row (value / 3), so the
// enumerators must keep this left-to-right, top-to-bottom order.
KESTREL_ENUM(kestrel::TextAlign, {"TopLeft", kestrel::TextAlign::TopLeft}, {"Top", kestrel::TextAlign::Top},
             {"TopRight", kestrel::TextAlign::TopRight}, {"Left", kestrel::TextAlign::Left},
             {"Center", kestrel::TextAlign::Center}, {"Right", kestrel::TextAlign::Right},
             {"BottomLeft", kestrel::TextAlign::BottomLeft}, {"Bottom", kestrel::TextAlign::Bottom},
             {"BottomRight", kestrel::TextAlign::BottomRight})

namespace kestrel {

// `withheld` is not listed, so the flag that hides a label stays out of reach of reflection.
void UiText::Reflect(TypeInfo<UiText>& t) {
    t.field("text", &UiText::text);
    t.field("fontSize", &UiText::fontSize).doc("canvas units");
    t.field("color", &UiText::color);
    t.field("alignment", &UiText::alignment);
    t.field("raycastTarget", &UiText::raycastTarget).doc("takes clicks");
    t.field("richText", &UiText::richText).doc("<color=#RRGGBB> spans drawn in colour");
    t.field("wrap", &UiText::wrap).doc("break lines to fit the width");
    t.field("outline", &UiText::outline).doc("colour around the glyphs; clear for none");
}

void UiImage::Reflect(TypeInfo<UiImage>& t) {
    t.field("sprite", &UiImage::sprite).doc("texture resource, or \"\" for a plain colour");
    t.field("color", &UiImage::color);
    t.field("raycastTarget", &UiImage::raycastTarget).doc("takes clicks, blocking what is beneath");
}

} // namespace kestrel
