/*
 * Converts between the touch controls' pixels, y down, and placements kept as a corner anchor, an
 * offset in canvas units and a scale. Measure fills parallel lists, the stick first and then the
 * buttons, so one index means the same control in each. Centre and Radius turn a placement into
 * pixels for a given screen; ControlAt and Place both build on them, so hit tests agree with what
 * the input model is given.
 */
#include "platform/ui/TouchLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/input/TouchControls.h"
#include "platform/ui/Canvas.h"

namespace kestrel {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

} // namespace

TouchLayout TouchLayout::Measure(const TouchControls& design, Vec2 reference) {
    TouchLayout layout;
    layout.referenceResolution = reference;
    auto measure = [&](Vec2 pixel, float radius, const std::string& name) {
        // Touch positions have y down; placements, like the UI, have y up.
        Vec2 centre{pixel.x, reference.y - pixel.y};
        // A button at pixel (1700, 900) on 1920 x 1080 has its centre at (1700, 180), so it
        // anchors to (1, 0) with offset (-220, 180).
        Vec2 anchor{centre.x < reference.x * 0.5f ? 0.0f : 1.0f, centre.y < reference.y * 0.5f ? 0.0f : 1.0f};
        layout.design_.push_back({anchor, centre - Mul(anchor, reference), 1.0f});
        layout.radius_.push_back(radius);
        layout.names_.push_back(name);
    };
    measure(design.joystick.position, design.joystick.radius * design.joystick.scale, "JoystickMove");
    for (const TouchButton& b : design.buttons) measure(b.position, b.radius * b.scale, b.label);
    layout.placements_ = layout.design_;
    return layout;
}

float TouchLayout::ScaleFactor(Vec2 screen) const {
    return CanvasScaleFactor(screen, referenceResolution, matchWidthOrHeight);
}

Vec2 TouchLayout::Centre(size_t control, Vec2 screen) const {
    const TouchPlacement& p = placements_[control];
    return Mul(p.anchor, screen) + p.anchoredPosition * ScaleFactor(screen);
}

float TouchLayout::Radius(size_t control, Vec2 screen) const {
    return radius_[control] * placements_[control].scale * ScaleFactor(screen);
}

int TouchLayout::ControlAt(Vec2 pointer, Vec2 screen) const {
    // The test comes before the decrement, so the unsigned index ends cleanly after 0 and an empty
    // layout gives -1.
    for (size_t i = placements_.size(); i-- > 0;) {
        float r = Radius(i, screen);
        if ((pointer - Centre(i, screen)).SqrMagnitude() <= r * r) return static_cast<int>(i);
    }
    return -1;
}

void TouchLayout::Place(TouchControls& touch, Vec2 screen) const {
    auto place = [&](size_t control, Vec2& position, float& scale, float radius) {
        if (control >= placements_.size() || radius <= 0.0f) return;
        Vec2 c = Centre(control, screen);
        position = {c.x, screen.y - c.y};
        // Dividing by the unscaled radius makes radius times scale equal the layout's pixel
        // radius; the guard above keeps a zero radius out of this division.
        scale = Radius(control, screen) / radius;
    };
    place(0, touch.joystick.position, touch.joystick.scale, touch.joystick.radius);
    for (size_t i = 0; i < touch.buttons.size(); ++i)
        place(i + 1, touch.buttons[i].position, touch.buttons[i].scale, touch.buttons[i].radius);
    touch.look.position = {screen.x * 0.5f, 0.0f};
    touch.look.size = {screen.x * 0.5f, screen.y};
    touch.look.scale = 1.0f;
}

std::vector<TouchLayoutEntry> TouchLayout::Entries() const {
    std::vector<TouchLayoutEntry> out;
    for (const TouchPlacement& p : placements_) out.push_back({p.anchoredPosition.x, p.anchoredPosition.y, p.scale});
    return out;
}

void TouchLayout::Apply(std::span<const TouchLayoutEntry> entries) {
    for (size_t i = 0; i < entries.size() && i < placements_.size(); ++i) {
        const TouchLayoutEntry& e = entries[i];
        // A bad position skips the whole entry, scale included, while a bad scale alone falls back
        // to 1 and the position still counts.
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) continue;
        placements_[i].anchoredPosition = {e.x, e.y};
        placements_[i].scale = std::isfinite(e.scale) ? std::clamp(e.scale, kMinScale, kMaxScale) : 1.0f;
    }
}

} // namespace kestrel
