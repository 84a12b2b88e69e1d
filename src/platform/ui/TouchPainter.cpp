#include "platform/ui/TouchPainter.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/TouchLayoutEditor.h"

namespace kestrel {
namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kAccent{0.95f, 0.62f, 0.15f, 1.0f};

class TouchPainter {
public:
    TouchPainter(std::vector<UiDrawCommand>& out, Vec2 screen, float opacity)
        : out_(out), screen_(screen), opacity_(opacity) {}

    /// Touch positions have y down; drawing commands, like the pointer, have y up.
    Vec2 Up(Vec2 p) const { return {p.x, screen_.y - p.y}; }

    void Circle(Vec2 c, float r, Color color, float alpha) { Push(UiDrawCommand::Kind::Circle, c, r, color, alpha, 1); }
    void Ring(Vec2 c, float r, Color color, float alpha, float width) {
        Push(UiDrawCommand::Kind::Ring, c, r, color, alpha, width);
    }
    void Rect(UiRect r, Color color, float alpha) {
        UiDrawCommand c;
        c.rect = r;
        c.color = Fade(color, alpha);
        out_.push_back(c);
    }
    void Text(UiRect r, const std::string& text, float size, float alpha) {
        UiDrawCommand c;
        c.kind = UiDrawCommand::Kind::Text;
        c.rect = r;
        c.color = Fade(kWhite, alpha);
        c.text = text;
        c.fontSize = size;
        out_.push_back(c);
    }
    void Image(Vec2 c, float half, const UiRect& uv, float alpha) {
        UiDrawCommand d;
        d.kind = UiDrawCommand::Kind::Image;
        d.rect = {{c.x - half, c.y - half}, {2 * half, 2 * half}};
        d.color = Fade(kWhite, alpha);
        d.uv = uv;
        out_.push_back(d);
    }
    /// The editor's selection: a square outline around the control and its scale handle.
    void Selection(Vec2 c, float r, float w, float canvasScale) {
        Frame(c, r, w);
        Vec2 h = c + ScaleHandleOffset(r);
        float hr = ScaleHandleRadius(r, canvasScale);
        Circle(h, hr, kAccent, 0.9f);
        Ring(h, hr, kWhite, 0.9f, w * 0.7f);
    }
    /// A square outline around a circle.
    void Frame(Vec2 c, float r, float w) {
        float s = r + w * 2.0f;
        Rect({{c.x - s, c.y - s}, {2 * s, w}}, kAccent, 1);
        Rect({{c.x - s, c.y + s - w}, {2 * s, w}}, kAccent, 1);
        Rect({{c.x - s, c.y - s + w}, {w, 2 * s - 2 * w}}, kAccent, 1);
        Rect({{c.x + s - w, c.y - s + w}, {w, 2 * s - 2 * w}}, kAccent, 1);
    }

private:
    Color Fade(Color c, float alpha) const { return {c.r, c.g, c.b, c.a * alpha * opacity_}; }
    void Push(UiDrawCommand::Kind kind, Vec2 c, float r, Color color, float alpha, float width) {
        UiDrawCommand d;
        d.kind = kind;
        d.rect = {{c.x - r, c.y - r}, {2 * r, 2 * r}};
        d.color = Fade(color, alpha);
        d.thickness = width;
        out_.push_back(d);
    }
    std::vector<UiDrawCommand>& out_;
    Vec2 screen_;
    float opacity_;
};

const TouchButtonAnimator* DressOf(const std::vector<TouchButtonAnimator*>& dresses, const std::string& label) {
    for (const TouchButtonAnimator* d : dresses)
        if (d->control == label) return d;
    return nullptr;
}

} // namespace

std::vector<UiDrawCommand> PaintTouchControls(const World* world, const TouchControls& touch, Vec2 screen,
                                              const TouchPaintOptions& options) {
    std::vector<UiDrawCommand> out;
    TouchPainter p(out, screen, options.opacity);
    std::vector<TouchButtonAnimator*> dresses;
    if (world)
        // A desktop slot hidden while the controls show still dresses its touch button.
        for (TouchButtonAnimator* d : world->FindObjectsOfType<TouchButtonAnimator>(true))
            if (d->enabled()) dresses.push_back(d);
    const float unit = std::max(1.0f, screen.y / 720.0f); // line widths grow with the screen

    // The look area is the bare screen on a phone; only the editor outlines it.
    const TouchLookArea& look = touch.look;
    if (options.editing) {
        Vec2 s = look.size * look.scale;
        p.Rect({{look.position.x, screen.y - look.position.y - s.y}, s}, kWhite, 0.04f);
    }

    const TouchJoystick& stick = touch.joystick;
    float r = stick.radius * stick.scale;
    Vec2 c = p.Up(stick.position);
    p.Circle(c, r, {0, 0, 0, 1}, 0.25f);
    p.Ring(c, r, kWhite, 0.6f, 3.0f * unit);
    // The knob follows the thumb, reaching the rim at full deflection.
    p.Circle(c + touch.stick() * r, r * 0.42f, kWhite, 0.45f);
    if (options.editing && options.selected == 0) p.Selection(c, r, 3.0f * unit, options.canvasScale);

    for (size_t i = 0; i < touch.buttons.size(); ++i) {
        const TouchButton& b = touch.buttons[i];
        const TouchButtonAnimator* dress = DressOf(dresses, b.label);
        bool held = touch.held(i);
        // A hidden dress does not animate, so the press shows as the plain buttons' does.
        const bool animated = dress && dress->gameObject().activeInHierarchy();
        float size = animated ? dress->scale() : (held ? 0.9f : 1.0f);
        float br = b.radius * b.scale * size;
        Vec2 bc = p.Up(b.position);
        Color tint = dress ? dress->color() : kWhite;
        // A dark, tinted disc with a bright rim reads over both a sunlit floor and a night sky.
        float press = dress ? dress->pressedAmount() : (held ? 1.0f : 0.0f);
        float shade = 0.3f + 0.3f * press;
        p.Circle(bc, br, {tint.r * shade, tint.g * shade, tint.b * shade, tint.a}, 0.45f + 0.2f * press);
        p.Ring(bc, br, tint, 0.8f, 2.0f * unit);
        const std::string& icon = dress && !dress->sprite().empty() ? dress->sprite() : b.icon;
        if (!icon.empty() && options.icons) {
            // Inside the rim with a little air: the square that fits the circle, slightly shrunk.
            p.Image(bc, br * 0.62f, options.icons->Uv(icon), 0.9f);
        } else {
            // Long names get a smaller font so they stay inside the circle.
            const std::string& text = b.label;
            float font = std::min(br * 0.5f, br * 3.0f / std::max<float>(1.0f, static_cast<float>(text.size())));
            p.Text({{bc.x - br, bc.y - br}, {2 * br, 2 * br}}, text, font, 0.9f);
        }
        // What is left (gadgets on an ability button) sits on the lower right of the rim.
        if (dress && !dress->badge.empty())
            p.Text({{bc.x + br * 0.15f, bc.y + br * 0.35f}, {br * 1.1f, br * 0.8f}}, dress->badge, br * 0.55f, 1.0f);
        if (options.editing && options.selected == static_cast<int>(i) + 1) p.Selection(bc, br, 3.0f * unit, options.canvasScale);
    }

    if (options.editing) {
        UiRect bar{{0, screen.y - 44 * unit}, {screen.x, 44 * unit}};
        p.Rect(bar, {0, 0, 0, 1}, 0.55f);
        p.Text(bar, "Layout editor: drag a control to move it; drag its handle, turn the wheel or press R / E to scale it", 20 * unit, 1);
    }
    return out;
}

} // namespace kestrel
