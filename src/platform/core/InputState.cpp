/*
 * Turns raw key, button, axis and pointer writes into a per-frame input state that the getters
 * read. Key and button writes only set pending flags, and BeginFrame publishes them as held, down
 * and up before it moves the smoothed axis values, which depend on the published keys. Bindings
 * and their run-time state sit in two parallel vectors, so an index from Find is good for both. An
 * unknown name is ignored by the setters and reads as false or 0 in the getters.
 */
#include "platform/core/InputState.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace kestrel {

InputState::InputState() { SetBindings(DefaultBindings()); }

std::vector<AxisBinding> InputState::DefaultBindings() {
    std::vector<AxisBinding> b;
    b.push_back({"Horizontal", KeyCode::D, KeyCode::A, KeyCode::RightArrow, KeyCode::LeftArrow});
    b.push_back({"Vertical", KeyCode::W, KeyCode::S, KeyCode::UpArrow, KeyCode::DownArrow});
    // A rate of 1000 makes the axis value follow the key within a frame: at a dt of 0.01 the
    // allowed step is 10, far beyond the 0 to 1 range.
    b.push_back({"Fire1", KeyCode::Mouse0, KeyCode::None, KeyCode::LeftControl, KeyCode::None, 1000, 1000});
    b.push_back({"Fire2", KeyCode::Mouse1, KeyCode::None, KeyCode::LeftAlt, KeyCode::None, 1000, 1000});
    // Opening and closing furniture with the crosshair on it.
    b.push_back({"Interact", KeyCode::X, KeyCode::None, KeyCode::Mouse2, KeyCode::None, 1000, 1000});
    b.push_back({"Jump", KeyCode::Space, KeyCode::None, KeyCode::None, KeyCode::None, 1000, 1000});
    b.push_back({"Submit", KeyCode::Return, KeyCode::None, KeyCode::KeypadEnter, KeyCode::None, 1000, 1000});
    b.push_back({"Cancel", KeyCode::Escape, KeyCode::None, KeyCode::None, KeyCode::None, 1000, 1000});
    AxisBinding mx{"Mouse X"};
    // A non-zero scale marks a pointer axis, which skips key smoothing and clamping: an
    // accumulated delta of 20 reads as 2.0.
    mx.deltaScale = 0.1f;
    AxisBinding my{"Mouse Y"};
    my.deltaScale = 0.1f;
    AxisBinding wheel{"Mouse ScrollWheel"};
    wheel.deltaScale = 0.1f;
    b.push_back(mx);
    b.push_back(my);
    b.push_back(wheel);
    return b;
}

void InputState::SetBindings(std::vector<AxisBinding> bindings) {
    bindings_ = std::move(bindings);
    // Resizing along with the bindings keeps indexes matched; it also drops injected values and
    // smoothing, while key states stay.
    virtual_.assign(bindings_.size(), Virtual{});
}

int InputState::Find(std::string_view name) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].name == name) return static_cast<int>(i);
    return -1;
}

void InputState::SetKey(KeyCode key, bool held) {
    if (key == KeyCode::None) return;
    if (observer_) Tell({InputWrite::Kind::Key, key, {}, held ? 1.0f : 0.0f, {}});
    KeyState& k = key_[Index(key)];
    MarkActive(Index(key));
    // An edge is recorded only when the pending state changes, so repeated writes of a held key
    // raise no new press. Both edges can be set within one frame.
    if (held && !k.pendingHeld) k.pressedSince = true;
    if (!held && k.pendingHeld) k.releasedSince = true;
    k.pendingHeld = held;
}

void InputState::SetButton(std::string_view name, bool held) {
    int i = Find(name);
    if (i < 0) return;
    // The observer gets a view of the binding's own name, which lasts only until the bindings are
    // replaced.
    if (observer_) Tell({InputWrite::Kind::Button, KeyCode::None, bindings_[i].name, held ? 1.0f : 0.0f, {}});
    KeyState& k = virtual_[i].button;
    if (held && !k.pendingHeld) k.pressedSince = true;
    if (!held && k.pendingHeld) k.releasedSince = true;
    k.pendingHeld = held;
}

void InputState::SetAxis(std::string_view name, float value) {
    int i = Find(name);
    if (i < 0 || !std::isfinite(value)) return;
    if (observer_) Tell({InputWrite::Kind::Axis, KeyCode::None, bindings_[i].name, value, {}});
    // The analogue value persists until it is written again or ReleaseAll clears it; BeginFrame
    // does not reset it. The observer has already heard the unclamped value.
    virtual_[i].analogue = Clamp(value, -1.0f, 1.0f);
}

void InputState::AddAxisDelta(std::string_view name, float delta) {
    int i = Find(name);
    if (i < 0 || !std::isfinite(delta)) return;
    if (observer_) Tell({InputWrite::Kind::Delta, KeyCode::None, bindings_[i].name, delta, {}});
    virtual_[i].pendingDelta += delta;
}

void InputState::ReleaseAll() {
    if (observer_) Tell({InputWrite::Kind::ReleaseAll, KeyCode::None, {}, 0.0f, {}});
    // The observer was told once above; this flag mutes the individual releases below, so a
    // recording holds one entry.
    releasing_ = true;
    for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i)
        if (key_[i].pendingHeld) SetKey(static_cast<KeyCode>(i), false);
    for (size_t i = 0; i < virtual_.size(); ++i) {
        SetButton(bindings_[i].name, false);
        virtual_[i].analogue = 0.0f;
        virtual_[i].pendingDelta = 0.0f;
    }
    releasing_ = false;
}

void InputState::Publish(KeyState& k) {
    k.down = k.pressedSince;
    k.up = k.releasedSince;
    // A tap that went down and up between two frames still reads as held for the frame it went down,
    // so code that polls GetKey sees it too.
    k.held = k.pendingHeld || (k.pressedSince && k.releasedSince && !k.held);
    k.pressedSince = k.releasedSince = false;
}

float InputState::KeyTarget(const AxisBinding& b) const {
    float v = 0.0f;
    if (Held(b.positive) || Held(b.altPositive)) v += 1.0f;
    if (Held(b.negative) || Held(b.altNegative)) v -= 1.0f;
    return v;
}

void InputState::BeginFrame(float dt) {
    anyKeyDown_ = false;
    // Only keys written since the last frame, or still showing an edge, can change.
    size_t keep = 0;
    for (size_t i = 0; i < activeKeys_.size(); ++i) {
        int index = activeKeys_[i];
        KeyState& k = key_[index];
        Publish(k);
        anyKeyDown_ = anyKeyDown_ || k.down;
        // A key that shows an edge stays listed for one more frame so that the next Publish clears
        // it. A key held steadily then drops out with held still true, until its next write.
        if (k.down || k.up || k.pressedSince || k.releasedSince) activeKeys_[keep++] = index;
        else isActive_[index] = false;
    }
    activeKeys_.resize(keep);
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const AxisBinding& b = bindings_[i];
        Virtual& v = virtual_[i];
        Publish(v.button);
        v.delta = v.pendingDelta;
        v.pendingDelta = 0.0f;
        if (b.deltaScale != 0.0f) continue;
        float target = KeyTarget(b);
        if (target == 0.0f) {
            v.smoothed = MoveTowards(v.smoothed, 0.0f, b.gravity * dt);
        } else {
            // With snap, a value of -0.6 restarts from 0 when the target turns to 1, so at
            // sensitivity 3 and dt 0.1 it reads 0.3 rather than -0.3.
            if (b.snap && v.smoothed * target < 0.0f) v.smoothed = 0.0f;
            v.smoothed = MoveTowards(v.smoothed, target, b.sensitivity * dt);
        }
    }
    mousePosition_ = pendingMouse_;
}

bool InputState::GetButton(std::string_view name) const {
    int i = Find(name);
    if (i < 0) return false;
    const AxisBinding& b = bindings_[i];
    return virtual_[i].button.held || Held(b.positive) || Held(b.altPositive);
}

bool InputState::GetButtonDown(std::string_view name) const {
    int i = Find(name);
    if (i < 0) return false;
    const AxisBinding& b = bindings_[i];
    // GetKeyDown does not filter None as Held does, hence the checks. Each source counts alone: a
    // second key pressed while the first is held reports down again.
    return virtual_[i].button.down || (b.positive != KeyCode::None && GetKeyDown(b.positive)) ||
           (b.altPositive != KeyCode::None && GetKeyDown(b.altPositive));
}

bool InputState::GetButtonUp(std::string_view name) const {
    int i = Find(name);
    if (i < 0) return false;
    const AxisBinding& b = bindings_[i];
    // True as soon as one source lets go, even if GetButton is still true through another.
    return virtual_[i].button.up || (b.positive != KeyCode::None && GetKeyUp(b.positive)) ||
           (b.altPositive != KeyCode::None && GetKeyUp(b.altPositive));
}

float InputState::GetAxis(std::string_view name) const {
    int i = Find(name);
    if (i < 0) return 0.0f;
    const AxisBinding& b = bindings_[i];
    const Virtual& v = virtual_[i];
    if (b.deltaScale != 0.0f) return v.delta * b.deltaScale;
    return Clamp(v.smoothed + v.analogue, -1.0f, 1.0f);
}

float InputState::GetAxisRaw(std::string_view name) const {
    int i = Find(name);
    if (i < 0) return 0.0f;
    const AxisBinding& b = bindings_[i];
    const Virtual& v = virtual_[i];
    if (b.deltaScale != 0.0f) return v.delta * b.deltaScale;
    // Uses the keys' target directly, with no ramp: a held positive key gives 1 at once, and
    // adding 0.5 analogue still gives 1.
    return Clamp(KeyTarget(b) + v.analogue, -1.0f, 1.0f);
}

} // namespace kestrel
