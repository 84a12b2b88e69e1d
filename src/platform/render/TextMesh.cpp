/*
 * Describes the text component's fields for reflection and, when a frame is collected, turns the
 * component into one text item. The item carries the object's world matrix and layer beside the
 * component's own settings, and goes onto the frame's list.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

KESTREL_ENUM(kestrel::TextAnchor, {"UpperLeft", kestrel::TextAnchor::UpperLeft},
             {"UpperCenter", kestrel::TextAnchor::UpperCenter}, {"MiddleLeft", kestrel::TextAnchor::MiddleLeft},
             {"MiddleCenter", kestrel::TextAnchor::MiddleCenter}, {"LowerCenter", kestrel::TextAnchor::LowerCenter})

namespace kestrel {

void TextMesh::Reflect(TypeInfo<TextMesh>& t) {
    t.field("text", &TextMesh::text);
    t.field("characterSize", &TextMesh::characterSize).doc("metres per line");
    t.field("color", &TextMesh::color);
    t.field("anchor", &TextMesh::anchor);
}

void TextMesh::Collect(RenderContext& ctx) {
    // A blank label adds no item to the frame.
    if (text.empty()) return;
    TextItem item;
    item.text = text;
    item.world = ctx.WorldMatrix(*this);
    item.characterSize = characterSize;
    item.color = color;
    item.anchor = anchor;
    item.layer = uint32_t(gameObject().layer());
    ctx.frame.texts.push_back(std::move(item));
}

} // namespace kestrel
