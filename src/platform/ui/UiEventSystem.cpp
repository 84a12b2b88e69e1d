/*
 * Routes pointer, text and key input to the Selectables under the world's canvases. A press finds
 * the topmost object, climbs to the Selectable that handles it and keeps that in pressed_, so
 * later moves and the release reach it wherever the pointer has gone. Text and keys go to
 * selected_, the focus, which arrow keys move by position on screen unless the focused control
 * takes them. The canvas and dropdown lists are scratch members refilled on each use, so a list
 * from SortedCanvases holds only until its next call.
 */
#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {
namespace {

// An enabled Selectable counts even with no image or text of its own. A plain image with
// raycastTarget counts too, so it blocks the controls beneath it although nothing handles the
// press.
bool IsRaycastTarget(const GameObject& go) {
    if (auto* img = go.GetComponent<UiImage>(); img && img->enabled() && img->raycastTarget) return true;
    if (auto* txt = go.GetComponent<UiText>(); txt && txt->enabled() && txt->raycastTarget) return true;
    auto* s = go.GetComponent<Selectable>();
    return s && s->enabled();
}

/// The nearest enabled Selectable on `go` or its parents, stopping at the canvas.
Selectable* Handler(GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent()) {
        if (auto* s = t->gameObject().GetComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

Canvas* CanvasOf(const GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

} // namespace

const std::vector<Canvas*>& UiEventSystem::SortedCanvases() const {
    canvases_.clear();
    world_.FindObjectsOfType(found_);
    for (Canvas* c : found_)
        // Nested canvases are drawn as part of their root's tree.
        if (c->enabled() && (!c->transform().parent() || !CanvasOf(c->transform().parent()->gameObject())))
            canvases_.push_back(c);
    // Stable by sort order; an insertion sort, as there are a handful and std::stable_sort takes a buffer.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j]->sortOrder < canvases_[j - 1]->sortOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    return canvases_;
}

// An inactive object cuts off its whole subtree, but a miss on a parent's rectangle does not, so
// children that stick out of it can still be hit. A canvas object is never a hit itself.
void UiEventSystem::RaycastTree(GameObject& go, Vec2 screen, GameObject*& hit) const {
    if (!go.activeInHierarchy()) return;
    if (auto* rt = go.GetComponent<RectTransform>(); rt && !go.GetComponent<Canvas>())
        // Later in draw order overwrites: what is drawn last is on top.
        if (IsRaycastTarget(go) && rt->ScreenRect().Contains(screen)) hit = &go;
    for (Transform* child : go.transform().children()) RaycastTree(child->gameObject(), screen, hit);
}

// One hit is carried through the canvases from lowest to highest sort order, so a higher canvas
// overrides a lower one.
GameObject* UiEventSystem::Raycast(Vec2 screen) const {
    GameObject* hit = nullptr;
    for (Canvas* c : SortedCanvases()) RaycastTree(c->gameObject(), screen, hit);
    return hit;
}

UiPointer UiEventSystem::Pointer(Vec2 screen, const Canvas* canvas) const {
    return {screen, canvas ? canvas->ScreenToCanvas(screen) : screen};
}

void UiEventSystem::Select(Selectable* s) {
    Selectable* old = selected_.get();
    if (old == s) return;
    // The new focus is stored before the old control is told, so a handler that asks for the
    // selection already sees the new one.
    selected_ = s;
    if (old) old->OnDeselect();
}

void UiEventSystem::PointerDown(Vec2 screen) {
    // An open dropdown list lies over everything else and takes this press, hit or miss.
    world_.FindObjectsOfType(dropdowns_);
    // The first expanded list ends the call before the raycast, leaving pressed_ and the focus
    // untouched here.
    for (Dropdown* d : dropdowns_) {
        if (!d->expanded()) continue;
        d->PressWhileExpanded(Pointer(screen, d->rect() ? d->rect()->canvas() : nullptr).canvas);
        return;
    }
    GameObject* hit = Raycast(screen);
    Selectable* target = hit ? Handler(*hit) : nullptr;
    // Handler does not look at interactable, so a greyed-out control absorbs the press: neither a
    // parent Selectable nor a control beneath receives it, and the focus is cleared.
    if (target && !target->interactable) target = nullptr;
    pressed_ = target;
    // Pressing anywhere moves the focus; pressing nothing clears it (ending a text edit).
    Select(target);
    if (target) target->OnPointerDown(Pointer(screen, CanvasOf(target->gameObject())));
}

void UiEventSystem::Scroll(int32_t rows) {
    world_.FindObjectsOfType(dropdowns_);
    for (Dropdown* d : dropdowns_)
        if (d->expanded()) d->Scroll(rows);
}

void UiEventSystem::Hover(Vec2 screen) {
    GameObject* hit = Raycast(screen);
    Selectable* target = hit ? Handler(*hit) : nullptr;
    hovered_ = target && target->interactable ? target : nullptr;
}

void UiEventSystem::PointerMove(Vec2 screen) {
    if (Selectable* p = pressed_.get()) p->OnDrag(Pointer(screen, CanvasOf(p->gameObject())));
}

void UiEventSystem::PointerUp(Vec2 screen) {
    Selectable* p = pressed_.get();
    pressed_ = nullptr;
    if (!p) return;
    GameObject* hit = Raycast(screen);
    // Comparing handlers rather than objects lets a release over a button's child label still
    // count as inside the button.
    bool inside = hit && Handler(*hit) == p;
    p->OnPointerUp(Pointer(screen, CanvasOf(p->gameObject())), inside);
    // Buttons and the like give the focus back once clicked; text fields keep it for typing.
    if (!p->keepsFocus() && selected_.get() == p) selected_ = nullptr;
}

void UiEventSystem::Text(const std::string& utf8) {
    if (Selectable* s = selected_.get(); s && s->isActiveAndEnabled()) s->OnText(utf8);
}

void UiEventSystem::Key(KeyCode key) {
    Selectable* s = selected_.get();
    if (s && !s->isActiveAndEnabled()) s = nullptr;
    Vec2 dir;
    switch (key) {
    case KeyCode::UpArrow: dir = {0, 1}; break;
    case KeyCode::DownArrow: dir = {0, -1}; break;
    case KeyCode::LeftArrow: dir = {-1, 0}; break;
    case KeyCode::RightArrow: dir = {1, 0}; break;
    default: break;
    }
    bool sideways = dir.y == 0.0f;
    // Left and Right go to a focused slider through OnKey, while Up and Down still leave it unless
    // it captures arrows.
    bool sliderArrow = s && sideways && dynamic_cast<Slider*>(s) != nullptr;
    if ((dir.x != 0.0f || dir.y != 0.0f) && !(s && s->capturesArrows()) && !sliderArrow) {
        Navigate(dir);
        return;
    }
    if (s) s->OnKey(key);
}

std::vector<Selectable*> UiEventSystem::Navigable() const {
    std::vector<Selectable*> out;
    std::function<void(GameObject&)> visit = [&](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        if (auto* s = go.GetComponent<Selectable>(); s && s->enabled() && s->interactable && s->rect())
            out.push_back(s);
        for (Transform* child : go.transform().children()) visit(child->gameObject());
    };
    // Only the top canvas that has controls: a menu opened over the HUD keeps the focus to itself.
    const std::vector<Canvas*>& canvases = SortedCanvases();
    // Goes from the highest sort order down and stops once a canvas yields a control. With a HUD
    // at order 0 and a menu at 10, the HUD is visited only if the menu has nothing usable.
    for (auto it = canvases.rbegin(); it != canvases.rend() && out.empty(); ++it) visit((*it)->gameObject());
    return out;
}

bool UiEventSystem::Navigate(Vec2 direction) {
    auto candidates = Navigable();
    if (candidates.empty()) return false;
    Selectable* from = selected_.get();
    // A focus that is missing, hidden, disabled or on another canvas restarts at the first control
    // in hierarchy order, whatever the direction. Past this check the focus is a candidate, so its
    // rect() is not null.
    if (!from || std::find(candidates.begin(), candidates.end(), from) == candidates.end()) {
        Select(candidates.front());
        return true;
    }
    Vec2 d = direction.Normalized();
    Vec2 c = from->rect()->CanvasRect().center();
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : candidates) {
        if (s == from) continue;
        Vec2 v = s->rect()->CanvasRect().center() - c;
        float along = Vec2::Dot(v, d);
        // Drops controls behind or level with the current one, including any that share its
        // centre.
        if (along <= 1e-3f) continue;
        // Straight ahead beats nearer but off to the side.
        float across = std::fabs(v.x * d.y - v.y * d.x);
        // The lowest score wins. Moving right, a control 100 straight ahead scores 100, while one
        // 60 ahead and 40 to the side scores 60 + 80 = 140 and loses. On a tie the earlier
        // candidate stays.
        float score = along + 2.0f * across;
        if (!best || score < bestScore) best = s, bestScore = score;
    }
    if (!best) return false;
    Select(best);
    return true;
}

void UiEventSystem::SetScreenSize(Vec2 pixels) {
    screenSize_ = pixels;
    hasScreenSize_ = true;
    ApplyScreenSize();
}

void UiEventSystem::ApplyScreenSize() {
    // Until a size has been set, canvases keep the screenSize they already have.
    if (!hasScreenSize_) return;
    for (Canvas* c : world_.FindObjectsOfType<Canvas>(true)) c->screenSize = screenSize_;
}

} // namespace kestrel
