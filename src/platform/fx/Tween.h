#pragma once
// Tweens: a float moved from one value to another over time along an ease curve, handing each new
// value to a callback. Owned by a Tweener that the world's tween service (or a test) steps.
#include <cstdint>
#include <functional>
#include <vector>

namespace kestrel {

enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo,
    InBack, OutBack,
    OutElastic, OutBounce,
};

/// The curve at `t` in [0, 1] (clamped): 0 at 0 and 1 at 1; Back and Elastic overshoot in between.
float EaseValue(Ease ease, float t);

struct TweenDesc {
    float from = 0.0f;
    float to = 1.0f;
    float duration = 1.0f;   ///< seconds; 0 jumps to `to` on the next update
    float delay = 0.0f;      ///< seconds before it starts moving
    Ease ease = Ease::Linear;
    bool unscaledTime = false; ///< keeps running while the game is paused (UI)
    /// Keeps the tween (at its end value) after it finishes until cancelled, for callers that want to
    /// look it up or restart it.
    bool keepWhenDone = false;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    /// When set and it returns false, the tween is dropped without further calls (its owner is gone).
    std::function<bool()> alive;
};

class Tweener {
public:
    using Id = uint32_t;

    Id Start(TweenDesc desc);
    /// Shorthand for a plain value tween.
    Id Value(float from, float to, float seconds, std::function<void(float)> onUpdate, Ease ease = Ease::Linear);
    /// Stops a tween; with `complete` it first jumps to its end value and runs onComplete. False when unknown.
    bool Cancel(Id id, bool complete = false);
    bool IsTweening(Id id) const;
    /// Elapsed share of the duration in [0, 1] (0 during the delay), or -1 when unknown.
    float Progress(Id id) const;

    /// Advances tweens by `scaledDt` (or `unscaledDt` for unscaled ones) and calls them back.
    void Update(float scaledDt, float unscaledDt);
    void Update(float dt) { Update(dt, dt); }
    size_t Count() const { return tweens_.size(); }

private:
    struct Entry {
        Id id;
        TweenDesc d;
        float elapsed;
        bool done;
        bool cancelled;
    };
    std::vector<Entry> tweens_;
    Id nextId_ = 1;
    bool updating_ = false;
};

} // namespace kestrel
