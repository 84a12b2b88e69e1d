/*
 * Links coroutine frames and waits to the world: the awaiters record in the promise what a routine
 * is waiting for.
 */
#include "platform/core/Routine.h"

#include "platform/core/BlockPool.h"
#include "platform/core/World.h"

namespace kestrel {

void* detail::AllocateRoutineFrame(const Component* owner, std::size_t bytes) {
    return World::AllocateRoutineFrame(owner, bytes);
}

void detail::FreeRoutineFrame(void* frame) noexcept { BlockPool::Free(frame); }

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = kind;
    switch (kind) {
    // The deadline is absolute, taken from the clock when the wait begins: Wait(2) at time 10
    // wakes at 12.
    case Routine::WaitKind::Seconds: p.wakeAt = p.world->time().time() + seconds; break;
    case Routine::WaitKind::Realtime: p.wakeAt = p.world->time().unscaledTime() + seconds; break;
    case Routine::WaitKind::Until: p.until = std::move(until); break;
    default: break;
    }
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    auto& p = parent.promise();
    World& world = *p.world;
    // The child is started under the same owner and given the parent's id; the parent is marked as
    // waiting only if the child is still running afterwards.
    RoutineId id = world.StartRoutine(*p.owner, std::move(child), p.id);
    if (!world.IsRoutineRunning(id)) return false; // finished without waiting: go straight on
    p.wait = WaitKind::Child;
    p.childId = id;
    return true;
}

} // namespace kestrel
