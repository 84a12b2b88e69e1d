/*
 * Evaluates easing curves and steps a list of running tweens. Start adds an entry, Update advances
 * its clock, passes the eased value to onUpdate and calls onComplete at the end, and Cancel stops
 * it early. Callbacks may start or cancel tweens, so during an update entries are only marked as
 * cancelled, and they are erased once the loop is over.
 */
#include "platform/fx/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"

namespace kestrel {

float EaseValue(Ease ease, float t) {
    t = Clamp01(t);
    // c1 sets how far the Back curves overshoot; c3 is one more, so that c3 - c1 is 1 and InBack
    // ends at 1.
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    // The formula gives about 0.001 at t = 0, so the start is returned directly; OutExpo does the
    // same for its end.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    case Ease::OutElastic: {
        if (t <= 0.0f || t >= 1.0f) return t;
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    }
    // Four arcs of one parabola, each shifted to its own lowest point and raised. At t = 0.5 the
    // second applies: t becomes about -0.045, and the result is 0.0156 + 0.75 = 0.766.
    case Ease::OutBounce: {
        constexpr float n = 7.5625f, d = 2.75f;
        if (t < 1.0f / d) return n * t * t;
        if (t < 2.0f / d) {
            t -= 1.5f / d;
            return n * t * t + 0.75f;
        }
        if (t < 2.5f / d) {
            t -= 2.25f / d;
            return n * t * t + 0.9375f;
        }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    }
    return t;
}

Tweener::Id Tweener::Start(TweenDesc desc) {
    Id id = nextId_++;
    // Id 0 is not handed out, even when the counter wraps round.
    if (nextId_ == 0) nextId_ = 1;
    tweens_.push_back({id, std::move(desc), 0.0f, false, false});
    return id;
}

Tweener::Id Tweener::Value(float from, float to, float seconds, std::function<void(float)> onUpdate, Ease ease) {
    TweenDesc d;
    d.from = from;
    d.to = to;
    d.duration = seconds;
    d.ease = ease;
    d.onUpdate = std::move(onUpdate);
    return Start(std::move(d));
}

bool Tweener::Cancel(Id id, bool complete) {
    for (Entry& e : tweens_) {
        if (e.id != id || e.cancelled) continue;
        // Marked before the callbacks run, so cancelling the same id from inside them finds
        // nothing and returns false.
        e.cancelled = true;
        // A finished tween held by keepWhenDone has already made its final calls, so they are not
        // repeated.
        if (complete && !e.done) {
            if (e.d.onUpdate) e.d.onUpdate(e.d.to);
            if (e.d.onComplete) e.d.onComplete();
        }
        // Removed at the end of an update in progress, at once otherwise.
        if (!updating_) tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Entry& x) { return x.cancelled; }), tweens_.end());
        return true;
    }
    return false;
}

bool Tweener::IsTweening(Id id) const {
    for (const Entry& e : tweens_)
        if (e.id == id && !e.cancelled) return true;
    return false;
}

float Tweener::Progress(Id id) const {
    for (const Entry& e : tweens_)
        if (e.id == id && !e.cancelled) {
            if (e.d.duration <= 0.0f) return e.done ? 1.0f : 0.0f;
            // With a delay of 1 and a duration of 2, an elapsed time of 2 gives 0.5. During the
            // delay the share is negative and clamps to 0.
            return Clamp01((e.elapsed - e.d.delay) / e.d.duration);
        }
    return -1.0f;
}

void Tweener::Update(float scaledDt, float unscaledDt) {
    // While this is set Cancel erases nothing, so the indices used by the loop stay valid.
    updating_ = true;
    // Callbacks may start tweens: those join the list and first move on the next update.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = tweens_[i];
        if (e.cancelled || e.done) continue;
        // Asked before any time is added, so a tween whose owner is gone makes no further onUpdate
        // or onComplete call.
        if (e.d.alive && !e.d.alive()) {
            e.cancelled = true;
            continue;
        }
        e.elapsed += std::max(0.0f, e.d.unscaledTime ? unscaledDt : scaledDt);
        if (e.elapsed < e.d.delay) continue;
        // Time left over after the delay counts at once: with a delay of 0.5, a first step of 0.6
        // already moves the tween by 0.1 seconds.
        const float t = e.d.duration > 0.0f ? (e.elapsed - e.d.delay) / e.d.duration : 1.0f;
        const bool finished = t >= 1.0f;
        // The last value is `to` itself, free of any rounding in the curve.
        const float v = finished ? e.d.to : e.d.from + (e.d.to - e.d.from) * EaseValue(e.d.ease, t);
        // The callback may resize the list, so work on copies of what is still needed.
        auto onUpdate = e.d.onUpdate;
        if (onUpdate) onUpdate(v);
        if (finished) {
            Entry& again = tweens_[i]; // `e` may dangle if the callback started a tween
            if (again.cancelled) continue; // cancelled from inside its own callback: no completion
            again.done = true;
            // An entry that is not kept is swept after the loop. A kept one stays, skipped by
            // later updates, until Cancel removes it.
            if (!again.d.keepWhenDone) again.cancelled = true;
            // Copied for the same reason as onUpdate: starting a tween inside the callback can
            // move the entries in memory.
            auto onComplete = again.d.onComplete;
            if (onComplete) onComplete();
        }
    }
    updating_ = false;
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Entry& x) { return x.cancelled; }), tweens_.end());
}

} // namespace kestrel
