#pragma once
// Routes incoming remote calls to the objects of this peer by view id. A call can arrive before its
// view exists here (the map scene is still loading, or a spawn is not processed yet); it is held
// for that view and runs, in arrival order, when the view registers. Held calls are bounded and
// dropped with a warning when the room is left.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "platform/core/FlatMap.h"
#include "platform/net/Protocol.h"

namespace kestrel::net {

/// What a view id resolves to on this peer; the object layer implements it through reflection.
class ViewTarget {
public:
    virtual ~ViewTarget() = default;
    /// Runs a declared remote call. Returns an empty text on success, else why it was refused
    /// (undeclared method, wrong argument count or types).
    virtual std::string InvokeRpc(const RpcEvent& call) = 0;
};

class ViewRegistry {
public:
    explicit ViewRegistry(std::size_t maxHeld = 1024) : maxHeld_(maxHeld) {}

    /// Makes the view reachable and runs the calls held for it.
    void Register(uint32_t viewId, ViewTarget* target);
    void Unregister(uint32_t viewId);
    /// Sets aside room for this many views.
    void Reserve(std::size_t views) { views_.reserve(views); }
    ViewTarget* Find(uint32_t viewId) const;
    /// Runs the call now or holds it until its view registers. Refusals are logged, never fatal.
    void Deliver(const RpcEvent& call);
    /// The view will never come (it was destroyed): its held calls go.
    void Forget(uint32_t viewId);
    /// Drops every held call with a warning naming `reason` (leaving the room, disconnecting).
    void DropHeld(const char* reason);
    std::size_t HeldCount() const { return held_.size(); }

private:
    void Invoke(ViewTarget& target, const RpcEvent& call);

    std::size_t maxHeld_;
    FlatMap<uint32_t, ViewTarget*> views_;
    std::deque<RpcEvent> held_;  // arrival order
};

} // namespace kestrel::net
