#pragma once
// Device-independent input: what the game reads. Devices (keyboard, mouse, gamepad, touch controls)
// and test or replay injection all write here; the world publishes one consistent state per frame.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/KeyCode.h"
#include "platform/math/Vec2.h"

namespace kestrel {

/// A named virtual button ("Fire1") or axis ("Horizontal") bound to keys.
struct AxisBinding {
    std::string name;
    KeyCode positive = KeyCode::None, negative = KeyCode::None;
    KeyCode altPositive = KeyCode::None, altNegative = KeyCode::None;
    float sensitivity = 3.0f; ///< units per second the value moves toward the keys' target
    float gravity = 3.0f;     ///< units per second it falls back to 0 with no key held
    bool snap = true;         ///< jump to 0 when the opposite key is pressed
    float deltaScale = 0.0f;  ///< for pointer axes: value = injected delta * deltaScale (no keys)
};

/// One write to the input state, as a recorder hears it.
struct InputWrite {
    enum class Kind { Key, Button, Axis, Delta, Mouse, ReleaseAll };
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;  ///< Key
    std::string_view name;        ///< Button, Axis, Delta: the binding
    float value = 0.0f;           ///< held as 1/0, the axis value or the delta
    Vec2 mouse;                   ///< Mouse
};

class InputState {
public:
    InputState();

    // --- Reading (game code) ---
    bool GetKey(KeyCode key) const { return Held(key); }
    bool GetKeyDown(KeyCode key) const { return key_[Index(key)].down; }
    bool GetKeyUp(KeyCode key) const { return key_[Index(key)].up; }
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    /// Smoothed value in [-1, 1] for key axes; the frame's delta for pointer axes.
    float GetAxis(std::string_view name) const;
    /// -1, 0 or 1 for key axes (plus any injected analogue value); same as GetAxis for pointer axes.
    float GetAxisRaw(std::string_view name) const;
    Vec2 mousePosition() const { return mousePosition_; }
    bool anyKeyDown() const { return anyKeyDown_; }

    // --- Writing (devices, tests, replays); takes effect at the next BeginFrame ---
    void SetKey(KeyCode key, bool held);
    /// Holds a virtual button directly (touch buttons emitting "Fire1").
    void SetButton(std::string_view name, bool held);
    /// An analogue value for an axis (gamepad stick, touch joystick); added to the keys' value, clamped.
    void SetAxis(std::string_view name, float value);
    /// Pointer movement accumulated until the next frame ("Mouse X", "Mouse Y").
    void AddAxisDelta(std::string_view name, float delta);
    void SetMousePosition(Vec2 p) {
        pendingMouse_ = p;
        if (observer_) Tell({InputWrite::Kind::Mouse, KeyCode::None, {}, 0.0f, p});
    }
    /// Releases every key, button and axis (focus lost).
    void ReleaseAll();
    /// Hears every write (input recording); empty: none.
    void SetWriteObserver(std::function<void(const InputWrite&)> observer) { observer_ = std::move(observer); }

    /// Publishes what was written since the last frame. Called by the world at the start of each frame.
    void BeginFrame(float unscaledDeltaTime);

    void SetBindings(std::vector<AxisBinding> bindings);
    const std::vector<AxisBinding>& bindings() const { return bindings_; }
    static std::vector<AxisBinding> DefaultBindings();

private:
    struct KeyState {
        bool held = false, down = false, up = false;
        bool pendingHeld = false, pressedSince = false, releasedSince = false;
    };
    struct Virtual {
        // Axis and button state behind one binding.
        float analogue = 0.0f;
        float pendingDelta = 0.0f, delta = 0.0f;
        float smoothed = 0.0f;
        KeyState button;
    };
    static int Index(KeyCode key) {
        int i = static_cast<int>(key);
        return i >= 0 && i < static_cast<int>(KeyCode::Count) ? i : 0;
    }
    bool Held(KeyCode key) const { return key != KeyCode::None && key_[Index(key)].held; }
    int Find(std::string_view name) const;
    float KeyTarget(const AxisBinding& b) const;
    static void Publish(KeyState& k);
    void MarkActive(int index) {
        if (!isActive_[index]) {
            isActive_[index] = true;
            activeKeys_.push_back(index);
        }
    }

    std::array<KeyState, static_cast<size_t>(KeyCode::Count)> key_{};
    /// Keys whose state may change at the next BeginFrame (written since, or edges to clear).
    std::vector<int> activeKeys_;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> isActive_{};
    std::vector<AxisBinding> bindings_;
    std::vector<Virtual> virtual_;
    Vec2 mousePosition_, pendingMouse_;
    bool anyKeyDown_ = false;
    std::function<void(const InputWrite&)> observer_;
    bool releasing_ = false;
    void Tell(const InputWrite& w) {
        if (!releasing_) observer_(w);
    }
};

} // namespace kestrel
