#pragma once
// Timed sequences written as C++20 coroutines owned by a component:
//
//     Routine Intro() { co_await Wait(2.0f); ShowBanner(); co_await Until([&] { return ready; }); }
//     StartRoutine(Intro());
//
// A routine runs synchronously up to its first wait, then is resumed by the world. It is stopped when
// its object is deactivated or destroyed, or by StopRoutine / StopAllRoutines.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace kestrel {

class World;
class Component;

namespace detail {
/// A frame from the owner's world's block pool, or from the heap without one.
void* AllocateRoutineFrame(const Component* owner, std::size_t bytes);
void FreeRoutineFrame(void* frame) noexcept;
} // namespace detail

class Routine {
public:
    enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, NextFixedStep, Until, Child };

    struct promise_type {
        World* world = nullptr;
        Component* owner = nullptr;
        WaitKind wait = WaitKind::None;
        double wakeAt = 0.0;
        std::function<bool()> until;
        uint64_t childId = 0;
        uint64_t id = 0; ///< this routine's id once started

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Game logic does not throw; an escaping exception is a programming error.
        void unhandled_exception() { std::terminate(); }

        // A routine is a component's member (or takes its component first): its frame comes from
        // that component's world, where the frame of the routine before it went back.
        static void* operator new(std::size_t bytes, const Component& owner) {
            return detail::AllocateRoutineFrame(&owner, bytes);
        }
        template <class A0, class... A>
        static void* operator new(std::size_t bytes, const Component& owner, const A0&, const A&...) {
            return detail::AllocateRoutineFrame(&owner, bytes);
        }
        static void* operator new(std::size_t bytes) { return detail::AllocateRoutineFrame(nullptr, bytes); }
        static void operator delete(void* frame) noexcept { detail::FreeRoutineFrame(frame); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    /// `co_await Other()` runs the other routine to its end before going on.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle h_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.valid(); }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

/// Id of a started routine, for StopRoutine. 0 is "none".
using RoutineId = uint64_t;

namespace detail {
struct WaitAwaiter {
    Routine::WaitKind kind;
    float seconds = 0.0f;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
} // namespace detail

/// Waits `seconds` of scaled time (paused while the time scale is 0). Wait(0) waits one frame.
inline detail::WaitAwaiter Wait(float seconds) { return {Routine::WaitKind::Seconds, seconds, {}}; }
/// Waits `seconds` of unscaled time.
inline detail::WaitAwaiter WaitRealtime(float seconds) { return {Routine::WaitKind::Realtime, seconds, {}}; }
/// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() { return {Routine::WaitKind::NextFrame, 0.0f, {}}; }
/// Resumes after the next fixed step.
inline detail::WaitAwaiter NextFixedStep() { return {Routine::WaitKind::NextFixedStep, 0.0f, {}}; }
/// Resumes in the first frame where `pred` is true (checked once a frame).
inline detail::WaitAwaiter Until(std::function<bool()> pred) {
    return {Routine::WaitKind::Until, 0.0f, std::move(pred)};
}

} // namespace kestrel
