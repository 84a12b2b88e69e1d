/*
 * Maps fingers to an on-screen stick, a look area and buttons, and reports the outcome to
 * InputState as ordinary axes, keys and buttons. Touch gives each new finger one owner, which it
 * keeps until lifted, and gathers stick position, look travel and taps. Apply compares that with
 * what it last sent and writes only the differences, so it can run several times a frame.
 * SaveLayout and LoadLayout carry just the placement of the controls, leaving their behaviour to
 * the code.
 */
#include "platform/input/TouchControls.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/input/DeadZone.h"

namespace kestrel {

Vec2 TouchJoystick::ValueAt(Vec2 finger) const {
    float r = radius * scale;
    // A stick without size has no direction to report, and dividing by it would fail.
    if (r <= 0.0f) return {};
    // Screen y grows downward; the stick's "up" is positive.
    Vec2 v{(finger.x - position.x) / r, (position.y - finger.y) / r};
    // Past the rim the length is clamped to 1. With a radius of 100 and a dead zone of 0.2, a
    // finger 50 pixels to the right gives (0.5 - 0.2) / 0.8 = 0.375.
    return ApplyDeadZone(v, deadZone);
}

// Here `position` is the top-left corner, while for the stick and buttons it is the centre. The
// right and bottom edges are excluded.
bool TouchLookArea::Contains(Vec2 p) const {
    Vec2 s = size * scale;
    return p.x >= position.x && p.y >= position.y && p.x < position.x + s.x && p.y < position.y + s.y;
}

bool TouchButton::Contains(Vec2 p) const {
    float r = radius * scale;
    return (p - position).SqrMagnitude() <= r * r;
}

TouchControls TouchControls::Default(float width, float height) {
    TouchControls t;
    // Offsets are written for a screen 720 high and grow with its height. At 1440 the unit is 2,
    // so a button offset by 120 sits 240 pixels from the right edge, and its scale of 2 doubles
    // its radius.
    float unit = height / 720.0f;
    t.joystick.position = {160 * unit, height - 160 * unit};
    t.joystick.scale = unit;
    t.look.position = {width * 0.5f, 0};
    t.look.size = {width * 0.5f, height};
    auto button = [&](const char* label, float x, float y, float radius, KeyCode key, const char* name,
                      const char* icon) {
        TouchButton b;
        b.label = label;
        b.icon = icon;
        b.position = {width - x * unit, height - y * unit};
        b.scale = unit;
        b.radius = radius;
        b.key = key;
        // Apply sends the key and the named button together; an empty name sends the key alone.
        b.button = name;
        t.buttons.push_back(b);
    };
    // Offsets from the bottom-right corner at 720 pixels high, in an arc around Attack where the
    // thumb rests; the middle of the screen stays clear for the view (and for menus over it). The
    // ability slots show whatever gadget the mission puts on them, so they bring no icon of their own.
    button("Attack", 120, 140, 62, KeyCode::Mouse0, "Fire1", "Touch/Attack");
    button("Aim", 255, 75, 44, KeyCode::Mouse1, "Fire2", "Touch/Aim");
    button("Reload", 250, 205, 38, KeyCode::R, "Reload", "Touch/Reload");
    button("Grapple", 120, 290, 40, KeyCode::B, "", "Touch/Grapple");
    button("Knife", 375, 60, 38, KeyCode::V, "", "Touch/Knife");
    // Opens the teammate's command buttons.
    button("Team", 375, 175, 34, KeyCode::Y, "", "Touch/Team");
    button("Ability1", 235, 330, 42, KeyCode::Alpha1, "", "");
    button("Ability2", 110, 420, 42, KeyCode::Alpha2, "", "");
    button("LeanL", 240, 560, 36, KeyCode::Q, "", "Touch/LeanL");
    button("LeanR", 120, 560, 36, KeyCode::E, "", "Touch/LeanR");
    button("Pause", 60, 670, 28, KeyCode::Escape, "", "Touch/Pause");
    return t;
}

// Tests the same areas Touch hands out to new fingers, without changing anything, so a caller can
// decide beforehand whether a press belongs here.
bool TouchControls::Claims(Vec2 p) const {
    for (const TouchButton& b : buttons)
        if (b.Contains(p)) return true;
    return (p - joystick.position).Magnitude() <= joystick.radius * joystick.scale || look.Contains(p);
}

int TouchControls::FindButton(std::string_view label) const {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].label == label) return static_cast<int>(i);
    return -1;
}

// The pointer goes into `fingers_`, so adding or erasing a finger can invalidate it.
TouchControls::Finger* TouchControls::FindFinger(int64_t id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void TouchControls::Lift(int64_t id) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
    // An unknown id is ignored, for instance a finger that ReleaseAll already dropped.
    if (it == fingers_.end()) return;
    if (it->owner == Owner::Stick) stick_ = {};
    // `travel` is the whole path length, not the distance from start to end, so a drag that
    // returns to where it began is not taken for a tap.
    if (it->owner == Owner::Look && it->travel < kTapTravel) {
        tapPending_ = true;
        tapAt_ = it->last;
    }
    fingers_.erase(it);
}

void TouchControls::Touch(std::span<const TouchPoint> points) {
    for (const TouchPoint& p : points) {
        if (p.phase == TouchPhase::Ended) {
            Lift(p.id);
            continue;
        }
        Finger* f = FindFinger(p.id);
        if (!f) {
            // A finger first seen moving went down somewhere we missed: treat it as landing here.
            Finger nf{p.id, Owner::None, 0, p.position};
            for (size_t i = buttons.size(); i-- > 0;) {
                // Later buttons are drawn on top, so they win overlaps.
                if (buttons[i].Contains(p.position)) {
                    nf.owner = Owner::Button;
                    nf.button = i;
                    break;
                }
            }
            if (nf.owner == Owner::None && (p.position - joystick.position).Magnitude() <= joystick.radius * joystick.scale)
                nf.owner = Owner::Stick;
            if (nf.owner == Owner::None && look.Contains(p.position)) nf.owner = Owner::Look;
            fingers_.push_back(nf);
            // Taken after push_back, which may move the vector's storage. A new finger's `last`
            // equals its position, so landing adds no look movement or travel.
            f = &fingers_.back();
        }
        if (f->owner == Owner::Stick) stick_ = joystick.ValueAt(p.position);
        // Adds up over all points until Apply sends and clears it, so several moves between two
        // calls are not lost.
        if (f->owner == Owner::Look) lookDelta_ += p.position - f->last;
        f->travel += (p.position - f->last).Magnitude();
        f->last = p.position;
    }
}

// Two fingers can own the same button, and it stays held until the last of them lifts.
bool TouchControls::held(size_t button) const {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [button](const Finger& f) { return f.owner == Owner::Button && f.button == button; });
}

void TouchControls::Apply(InputState& input) {
    // A resting stick writes nothing, so it does not keep overwriting the same axes when the
    // keyboard or a gamepad drives them.
    if (!(stick_ == sentStick_)) {
        input.SetAxis(joystick.horizontalAxis, stick_.x);
        input.SetAxis(joystick.verticalAxis, stick_.y);
        sentStick_ = stick_;
    }
    // Entries for newly added buttons start as not held, so a press on one counts as a change.
    sentHeld_.resize(buttons.size(), false);
    for (size_t i = 0; i < buttons.size(); ++i) {
        bool h = held(i);
        if (h == sentHeld_[i]) continue;
        if (buttons[i].key != KeyCode::None) input.SetKey(buttons[i].key, h);
        if (!buttons[i].button.empty()) input.SetButton(buttons[i].button, h);
        sentHeld_[i] = h;
    }
    // A tap is a press in one Apply and a release in the next. Releasing comes first, so a second
    // tap waiting here ends the old press before starting its own.
    if (tapSent_) {
        input.SetButton("Interact", false);
        tapSent_ = false;
    }
    if (tapPending_) {
        input.SetMousePosition(tapAt_);
        input.SetButton("Interact", true);
        tapPending_ = false;
        tapSent_ = true;
    }
    if (lookDelta_.x != 0.0f || lookDelta_.y != 0.0f) {
        input.AddAxisDelta("Mouse X", lookDelta_.x * look.sensitivity);
        // Touch y grows downward, so the sign flips to make a drag up turn the view up.
        input.AddAxisDelta("Mouse Y", -lookDelta_.y * look.sensitivity);
        lookDelta_ = {};
    }
}

// The record of what was sent is kept on purpose: the next Apply finds it differs from the cleared
// state and sends the releases. Clearing it too would leave keys held.
void TouchControls::ReleaseAll() {
    fingers_.clear();
    stick_ = {};
    lookDelta_ = {};
    tapPending_ = false;
}

namespace {

nlohmann::json Placement(Vec2 position, float scale) { return {{"position", {position.x, position.y}}, {"scale", scale}}; }

// Position and scale are checked separately, so a missing or malformed one keeps its current value
// while the other still loads.
void ReadPlacement(const nlohmann::json& j, Vec2& position, float& scale) {
    if (!j.is_object()) return;
    if (auto p = j.find("position"); p != j.end() && p->is_array() && p->size() == 2 && (*p)[0].is_number() &&
                                     (*p)[1].is_number())
        position = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    // A zero or negative scale would make a control impossible to hit or to find again.
    if (auto s = j.find("scale"); s != j.end() && s->is_number() && s->get<float>() > 0.0f) scale = s->get<float>();
}

} // namespace

nlohmann::json TouchControls::SaveLayout() const {
    nlohmann::json buttonsJson = nlohmann::json::object();
    // Labels are the keys, so they must be unique, and renaming one detaches it from saved
    // layouts.
    for (const auto& b : buttons) buttonsJson[b.label] = Placement(b.position, b.scale);
    return {{"joystick", Placement(joystick.position, joystick.scale)},
            {"look", Placement(look.position, look.scale)},
            {"buttons", buttonsJson}};
}

void TouchControls::LoadLayout(const nlohmann::json& layout) {
    if (!layout.is_object()) return;
    if (auto j = layout.find("joystick"); j != layout.end()) ReadPlacement(*j, joystick.position, joystick.scale);
    if (auto j = layout.find("look"); j != layout.end()) ReadPlacement(*j, look.position, look.scale);
    auto saved = layout.find("buttons");
    if (saved == layout.end() || !saved->is_object()) return;
    // Goes through the existing buttons, not the saved entries: a button missing from the layout
    // keeps its place, and an entry with no matching button is ignored.
    for (auto& b : buttons)
        if (auto j = saved->find(b.label); j != saved->end()) ReadPlacement(*j, b.position, b.scale);
}

} // namespace kestrel
