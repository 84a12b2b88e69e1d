/*
 * Matches incoming calls with their targets, whichever comes first. Deliver runs a call at once if
 * its view is known and otherwise queues it in `held_`; Register later pulls out the calls for its
 * id and runs them. Both end in Invoke, which logs refusals.
 */
#include "platform/net/ViewRegistry.h"

#include <vector>

#include "platform/core/Log.h"

namespace kestrel::net {

void ViewRegistry::Register(uint32_t viewId, ViewTarget* target) {
    if (!target || viewId == 0) return;
    // Only the pointer is stored, so a target must be unregistered before it is destroyed.
    views_[viewId] = target;
    std::vector<RpcEvent> ready;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->call.viewId == viewId) {
            ready.push_back(std::move(*it));
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    // Taken out first: a call may register or unregister views while it runs.
    for (const RpcEvent& call : ready) {
        // Looked up again for each call, because the one before may have unregistered or replaced
        // the target. Calls left without a target go back to wait.
        ViewTarget* t = Find(viewId);
        if (!t) {
            held_.push_back(call);
            continue;
        }
        Invoke(*t, call);
    }
}

// Calls already held stay held; Forget is what discards them.
void ViewRegistry::Unregister(uint32_t viewId) { views_.erase(viewId); }

ViewTarget* ViewRegistry::Find(uint32_t viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second;
}

void ViewRegistry::Deliver(const RpcEvent& call) {
    if (ViewTarget* t = Find(call.call.viewId)) {
        Invoke(*t, call);
        return;
    }
    if (held_.size() >= maxHeld_) {
        const RpcEvent& oldest = held_.front();
        // Logged before the pop, since `oldest` refers to the element being removed.
        log::Warning("rooms: too many calls wait for views; dropped \"{}\" for view {}", oldest.call.method,
                     oldest.call.viewId);
        held_.pop_front();
    }
    held_.push_back(call);
}

void ViewRegistry::Forget(uint32_t viewId) {
    std::erase_if(held_, [viewId](const RpcEvent& e) { return e.call.viewId == viewId; });
}

void ViewRegistry::DropHeld(const char* reason) {
    if (!held_.empty())
        log::Warning("rooms: dropped {} calls still waiting for their views ({})", held_.size(), reason);
    held_.clear();
}

void ViewRegistry::Invoke(ViewTarget& target, const RpcEvent& call) {
    std::string error = target.InvokeRpc(call);
    if (!error.empty())
        log::Warning("rooms: refused call \"{}\" on view {} from actor {}: {}", call.call.method, call.call.viewId,
                     call.sender, error);
}

} // namespace kestrel::net
