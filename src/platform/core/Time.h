#pragma once
#include <cstdint>

namespace kestrel {

/// The world's clock. Scaled time drives simulation, delays and routines; unscaled time keeps UI and
/// real-time waits running while the game is paused (time scale 0).
class Time {
public:
    /// Seconds of the current frame, scaled; inside a fixed step it is the fixed delta.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    /// Scaled seconds since the world started; inside a fixed step, the time of that step.
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double fixedTime() const { return fixedTime_; }
    double unscaledTime() const { return unscaledTime_; }
    /// Seconds of frame time handed to the world, never scaled or capped (wall time in a live game,
    /// simulated time in tests and headless runs, which keeps them deterministic).
    double realtimeSinceStartup() const { return realtime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    /// Scaled seconds per fixed step; slow motion shortens it to keep physics as smooth on screen.
    /// Anything at or below zero is refused.
    void SetFixedDeltaTime(float s) {
        if (s > 0.0f) fixedDeltaTime_ = s;
    }
    int64_t frameCount() const { return frameCount_; }
    int64_t fixedStepCount() const { return fixedStepCount_; }
    bool inFixedStep() const { return inFixedStep_; }
    /// Share of a fixed step elapsed since the last one, in [0, 1): drawing interpolates poses by it.
    float fixedInterpolation() const { return interpolation_; }
    /// Longest frame the simulation catches up on; slower frames run slow instead of spiralling.
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float s) { maximumDeltaTime_ = s; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    friend class World;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double realtime_ = 0.0;
    double accumulator_ = 0.0;
    float timeScale_ = 1.0f;
    float maximumDeltaTime_ = 0.1f;
    float interpolation_ = 0.0f;
    int targetFrameRate_ = 60;
    int64_t frameCount_ = 0;
    int64_t fixedStepCount_ = 0;
    bool inFixedStep_ = false;
};

} // namespace kestrel
