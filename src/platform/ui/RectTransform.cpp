#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace kestrel {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

/// The nearest parent object carrying a RectTransform or a Canvas.
GameObject* LayoutParent(const GameObject& go) {
    for (Transform* t = go.transform().parent(); t; t = t->parent()) {
        GameObject& p = t->gameObject();
        if (p.GetComponent<RectTransform>() || p.GetComponent<Canvas>()) return &p;
    }
    return nullptr;
}

} // namespace

void RectTransform::Reflect(TypeInfo<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin).doc("fraction of the parent's size");
    t.field("anchorMax", &RectTransform::anchorMax).doc("fraction of the parent's size");
    t.field("pivot", &RectTransform::pivot).doc("fraction of its own size");
    t.field("anchoredPosition", &RectTransform::anchoredPosition).doc("canvas units");
    t.field("sizeDelta", &RectTransform::sizeDelta).doc("canvas units");
    t.field("scale", &RectTransform::scale);
}

UiRect RectTransform::LocalRect(const UiRect& parent) const {
    Vec2 boxMin = parent.min + Mul(parent.size, anchorMin);
    Vec2 boxSize = Mul(parent.size, anchorMax - anchorMin);
    Vec2 size = boxSize + sizeDelta;
    Vec2 pivotPoint = boxMin + Mul(boxSize, pivot) + anchoredPosition;
    return {pivotPoint - Mul(size, pivot), size};
}

RectTransform::Frame RectTransform::Resolve() const {
    // A canvas's own rect is the whole canvas, whatever its fields say.
    if (Canvas* c = gameObject().GetComponent<Canvas>()) return {c->rootRect(), {1, 1}, {}};
    Frame parent;
    if (GameObject* p = LayoutParent(gameObject())) {
        if (auto* rt = p->GetComponent<RectTransform>()) {
            Frame pf = rt->Resolve();
            // Children lay out inside the parent's rect, in the parent's own (pre-scale) space,
            // and then go through the parent's scale with it.
            Vec2 pivotPoint = pf.rect.min + Mul(pf.rect.size, rt->pivot);
            parent.rect = pf.rect;
            parent.s = Mul(rt->scale, pf.s);
            parent.o = Mul(Mul(pivotPoint, Vec2{1, 1} - rt->scale), pf.s) + pf.o;
            if (p->GetComponent<Canvas>()) parent = {pf.rect, {1, 1}, {}};
        } else {
            parent.rect = p->GetComponent<Canvas>()->rootRect();
        }
    }
    return {LocalRect(parent.rect), parent.s, parent.o};
}

UiRect RectTransform::CanvasRect() const {
    if (Canvas* c = gameObject().GetComponent<Canvas>()) return c->rootRect();
    Frame f = Resolve();
    // Own scale about own pivot, then the parents' mapping.
    Vec2 pivotPoint = f.rect.min + Mul(f.rect.size, pivot);
    Vec2 min = pivotPoint + Mul(f.rect.min - pivotPoint, scale);
    Vec2 size = Mul(f.rect.size, scale);
    min = Mul(min, f.s) + f.o;
    size = Mul(size, f.s);
    // A negative scale mirrors; keep the rect's size positive.
    if (size.x < 0) min.x += size.x, size.x = -size.x;
    if (size.y < 0) min.y += size.y, size.y = -size.y;
    return {min, size};
}

UiRect RectTransform::ScreenRect() const {
    UiRect r = CanvasRect();
    Canvas* c = canvas();
    float k = c ? c->scaleFactor() : 1.0f;
    return {r.min * k, r.size * k};
}

Canvas* RectTransform::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

} // namespace kestrel
