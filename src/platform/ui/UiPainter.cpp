/*
 * Flattens the UI trees into a list of draw commands in which later entries cover earlier ones.
 * PaintUi picks the enabled root canvases, sorts them and hands each to one Painter, which walks
 * the hierarchy and turns the components of each active object into rectangles, images and text.
 * Rows of open dropdowns are set aside during the walk and appended once after the last canvas.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <functional>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiService.h"

namespace kestrel {
namespace {

// The stock look of controls that bring no image of their own.
constexpr Color kBox{0.18f, 0.2f, 0.23f, 0.9f};
// Marks state: a toggle that is on, a slider's filled part, the chosen list row (dimmed) and the
// focus frame.
constexpr Color kAccent{0.95f, 0.62f, 0.15f, 1.0f};
constexpr Color kLabel{0.92f, 0.92f, 0.92f, 1.0f};
// An open list covers what lies beneath it, so nothing shows through its rows.
constexpr Color kListRow{0.18f, 0.2f, 0.23f, 1.0f};

// `k` may exceed 1: hovering uses 1.25, which takes a 0.92 channel to 1.15. Nothing is clamped
// here; the ImGui backend does that when it packs the colour.
Color Scaled(Color c, float k, float alpha = 1.0f) { return {c.r * k, c.g * k, c.b * k, c.a * alpha}; }

// `share` is the part of each dimension removed in total, half on each side: 0.4 on a 100 by 50
// rect leaves 60 by 30, starting 20 and 10 in.
UiRect Inset(const UiRect& r, float share) {
    Vec2 d = r.size * (share * 0.5f);
    return {r.min + d, r.size - d * 2.0f};
}

class Painter {
public:
    Painter(std::vector<UiDrawCommand>& out, const Selectable* focused, IconAtlas* icons, const Selectable* hovered,
            const UiPictures* pictures)
        : out_(out), focused_(focused), hovered_(hovered), icons_(icons), pictures_(pictures) {}

    // Sets the scale before the walk, since Element multiplies label sizes and the focus frame's
    // width by it. A canvas nested below is painted within this walk and at this same scale.
    void Canvas(const kestrel::Canvas& canvas) {
        scale_ = canvas.scaleFactor();
        Visit(canvas.gameObject());
        // Open lists cover everything drawn so far, and later canvases too: they go last overall.
    }
    // Call once, after the last Canvas: the kept rows are not cleared, so a second call would draw
    // them twice.
    void Lists() {
        for (const auto& l : lists_) Emit(l);
    }

private:
    void Rect(const UiRect& r, Color c) { out_.push_back({UiDrawCommand::Kind::Rect, r, c, {}, 0, TextAlign::Center, false}); }
    void Text(const UiRect& r, Color c, std::string s, float size, TextAlign a, Color outline = Color::Clear()) {
        out_.push_back({UiDrawCommand::Kind::Text, r, c, std::move(s), size, a, false});
        out_.back().outline = outline;
    }
    void Emit(const UiDrawCommand& c) { out_.push_back(c); }
    // A picture registered under the sprite's name wins over the atlas icon. With neither, the
    // command still goes out but its uv stays empty, and the backend skips it.
    void Image(const UiRect& r, Color c, const std::string& sprite) {
        UiDrawCommand d;
        d.kind = UiDrawCommand::Kind::Image;
        d.rect = r;
        d.color = c;
        if (const UiPictures::Picture* picture = pictures_ ? pictures_->Find(sprite) : nullptr) {
            // A picture keeps its own shape, centred in the image's rect.
            const float aspect = float(picture->width) / float(std::max(1, picture->height));
            Vec2 size = r.size;
            // Shrinks the dimension that is too long: a 200 by 100 picture (aspect 2) in a 100 by
            // 100 rect becomes 100 by 50, placed 25 pixels up.
            if (size.x > size.y * aspect) size.x = size.y * aspect;
            else size.y = size.x / aspect;
            d.rect = {r.min + (r.size - size) * 0.5f, size};
            d.uv = {{0, 0}, {1, 1}};
            d.texture = picture->texture;
        } else if (icons_) {
            // A picture's variant ("Guns/Carbine#2", the gun with a scope) falls back to its icon.
            const size_t variant = sprite.rfind('#');
            // An icon stored under the full name, "#2" included, is preferred; only when the atlas
            // lacks it is the name cut at the last '#'.
            d.uv = icons_->Uv(variant != std::string::npos && !icons_->Has(sprite) ? std::string_view(sprite).substr(0, variant)
                                                                                    : std::string_view(sprite));
        }
        out_.push_back(d);
    }
    /// An outline `w` pixels wide just outside `r`.
    void Frame(const UiRect& r, Color c, float w) {
        // The top and bottom strips take in the corners and the side strips stop at the rect's own
        // height, so no two overlap and a translucent colour stays even.
        Rect({{r.min.x - w, r.min.y - w}, {r.size.x + 2 * w, w}}, c);
        Rect({{r.min.x - w, r.max().y}, {r.size.x + 2 * w, w}}, c);
        Rect({{r.min.x - w, r.min.y}, {w, r.size.y}}, c);
        Rect({{r.max().x, r.min.y}, {w, r.size.y}}, c);
    }

    // Parents are emitted before children, so children draw over them. An inactive object ends the
    // walk for its whole subtree. An object with a Canvas draws nothing itself, but its children
    // are still visited.
    void Visit(const GameObject& go) {
        if (!go.activeInHierarchy()) return;
        if (auto* rt = go.GetComponent<RectTransform>(); rt && !go.GetComponent<kestrel::Canvas>()) Element(go, rt->ScreenRect());
        for (Transform* child : go.transform().children()) Visit(child->gameObject());
    }

    // The checks are independent, so one object may draw several parts, stacked in the order
    // written here. Controls draw their stock box only without a UiImage component; even a
    // disabled image suppresses it.
    void Element(const GameObject& go, const UiRect& r) {
        auto* sel = go.GetComponent<Selectable>();
        bool live = !sel || (sel->enabled() && sel->interactable);
        // Disabled controls fade; a held button darkens.
        float shade = live ? 1.0f : 0.6f;
        // The control under the mouse lights up, so a player sees what a click will press.
        if (live && sel && sel == hovered_) shade = 1.25f;
        // Comes after the hover test, so a held button darkens although the pointer is over it.
        if (auto* b = go.GetComponent<Button>(); b && b->pressed()) shade = 0.75f;
        if (auto* img = go.GetComponent<UiImage>(); img && img->enabled()) {
            Color c = Scaled(img->color, shade, live ? 1.0f : 0.5f);
            if (img->sprite.empty()) Rect(r, c);
            else Image(r, c, img->sprite);
        }
        if (auto* t = go.GetComponent<Toggle>()) {
            if (!go.GetComponent<UiImage>()) Rect(r, Scaled(kBox, shade));
            if (t->isOn) Rect(Inset(r, 0.4f), Scaled(kAccent, shade));
        }
        if (auto* s = go.GetComponent<Slider>()) {
            // The track is the middle 30% of the height: in a 40 pixel tall rect it starts 14 up
            // and is 12 high.
            UiRect track{{r.min.x, r.min.y + r.size.y * 0.35f}, {r.size.x, r.size.y * 0.3f}};
            Rect(track, Scaled(kBox, shade));
            Rect({track.min, {track.size.x * s->normalizedValue(), track.size.y}}, Scaled(kAccent, shade));
            float x = r.min.x + r.size.x * s->normalizedValue();
            // The knob is half as wide as the rect is tall and centred on the value, so at either
            // end it sticks out by a quarter of the height.
            Rect({{x - r.size.y * 0.25f, r.min.y}, {r.size.y * 0.5f, r.size.y}}, Scaled(kLabel, shade));
        }
        if (auto* d = go.GetComponent<Dropdown>()) {
            if (!go.GetComponent<UiImage>()) Rect(r, Scaled(kBox, shade));
            float size = r.size.y * 0.6f;
            // A value outside the options, such as -1, leaves the box without a caption.
            if (d->value >= 0 && d->value < static_cast<int>(d->options.size()))
            {
                Text(Inset(r, 0.1f), kLabel, d->options[d->value], size, TextAlign::Left);
                // Text() leaves the optional flags off, so they must be set on the last command
                // before anything else is pushed.
                out_.back().rich = true;
            }
            if (d->expanded()) {
                const auto first = static_cast<size_t>(d->firstVisible());
                // `i` indexes the options rather than the rows, so the chosen one stays
                // highlighted while the list is scrolled.
                for (size_t i = first; i < first + static_cast<size_t>(d->VisibleCount()); ++i) {
                    // With y up, rows hang below the box: for a box at y 200 and 30 tall, the
                    // first visible row sits at 170 and the next at 140.
                    UiRect row{{r.min.x, r.min.y - static_cast<float>(i - first + 1) * r.size.y}, r.size};
                    lists_.push_back({UiDrawCommand::Kind::Rect, row,
                                      static_cast<int>(i) == d->value ? Scaled(kAccent, 0.6f) : kListRow, {}, 0,
                                      TextAlign::Center, false});
                    lists_.push_back({UiDrawCommand::Kind::Text, Inset(row, 0.1f), kLabel, d->options[i], size,
                                      TextAlign::Left, false});
                    lists_.back().rich = true;
                }
            }
        }
        if (auto* f = go.GetComponent<InputField>()) {
            if (!go.GetComponent<UiImage>()) Rect(r, Scaled(kBox, shade));
            float size = r.size.y * 0.6f;
            const bool hint = f->text.empty() && !f->focused() && !f->placeholder.empty();
            // Emitted even for an empty text, because the caret travels on this command.
            Text(Inset(r, 0.1f), hint ? Scaled(kLabel, 0.6f, 0.8f) : kLabel, hint ? f->placeholder : f->text, size,
                 TextAlign::Left);
            // Only the backend knows glyph widths, so it places the caret.
            out_.back().caret = f->focused();
        }
        if (auto* t = go.GetComponent<UiText>(); t && t->enabled() && !t->withheld) {
            // A label's size is in canvas units and needs the scale; the controls above derive
            // theirs from a rect already in pixels.
            Text(r, t->color, t->text, static_cast<float>(t->fontSize) * scale_, t->alignment, t->outline);
            out_.back().rich = t->richText;
            out_.back().wrap = t->wrap;
        }
        if (sel && sel == focused_) Frame(r, kAccent, 2.0f * scale_);
    }

    std::vector<UiDrawCommand>& out_;
    std::vector<UiDrawCommand> lists_;
    const Selectable* focused_ = nullptr;
    const Selectable* hovered_ = nullptr;
    IconAtlas* icons_ = nullptr;
    const UiPictures* pictures_ = nullptr;
    float scale_ = 1.0f;
};

// Any canvas above counts, enabled or not, so one nested under a disabled root is not painted on
// its own.
bool IsRootCanvas(const kestrel::Canvas& c) {
    for (Transform* t = c.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<kestrel::Canvas>()) return false;
    return true;
}

} // namespace

std::vector<UiDrawCommand> PaintUi(const World& world, const Selectable* focused, IconAtlas* icons,
                                   const Selectable* hovered) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->enabled() && IsRootCanvas(*c)) canvases.push_back(c);
    // Stable, so canvases of equal sortOrder keep the order in which the world returned them.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiDrawCommand> out;
    const UiService* ui = world.GetService<UiService>();
    Painter p(out, focused, icons, hovered, ui ? &ui->pictures() : nullptr);
    for (Canvas* c : canvases) p.Canvas(*c);
    p.Lists();
    return out;
}

} // namespace kestrel
