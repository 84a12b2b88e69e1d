#include "platform/net/NetworkView.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/net/RoomService.h"

namespace kestrel::net {

void NetworkView::Reflect(TypeInfo<NetworkView>& t) {
    t.field("view_id", &NetworkView::view_id).doc("fixed id of a scene object (1-999); 0 on spawned prefabs");
}

void NetworkView::Claim() {
    if (claimed_) return;
    claimed_ = true;
    service_ = world().GetService<RoomService>();
    // A spawned object's components may ask who owns it from their own Awake, before this view's
    // Awake has run; whoever asks first takes the identity the service is building the object with.
    if (service_ && view_id == 0)
        if (auto id = service_->TakePendingIdentity()) {
            view_id = static_cast<int32_t>(id->viewId);
            owner_ = id->owner;
        }
}

void NetworkView::Awake() {
    // Scene objects wake with their map, so room for the arguments of any call the game sends is set
    // aside then, not at a hostile's first hit. Spawned objects come and go (bullets) and seldom call.
    constexpr std::size_t kKeptArgs = 4;
    if (view_id > 0) args_.reserve(kKeptArgs);
    Claim();
    if (service_) service_->Attach(*this);
}

void NetworkView::OnDestroy() {
    if (service_) service_->Detach(*this);
}

uint32_t NetworkView::viewId() {
    Claim();
    return view_id > 0 ? static_cast<uint32_t>(view_id) : 0;
}

int32_t NetworkView::ownerActor() {
    Claim();
    return owner_;
}

bool NetworkView::IsMine() {
    Claim();
    // Nobody else can know of an object without an id, or of anything while there is no room.
    if (!service_ || viewId() == 0 || !service_->client().InRoom()) return true;
    return service_->client().IsMine(viewId());
}

bool NetworkView::RPC(std::string_view method, RpcTarget target, const ValueList& args) {
    Claim();
    if (service_) return service_->SendRpc(*this, method, target, args);
    // A world without networking is its own only peer.
    if (target == RpcTarget::Others || target == RpcTarget::OthersBuffered) return true;
    std::string error = InvokeRpc(method, args);
    if (!error.empty()) log::Warning("rooms: refused call \"{}\": {}", method, error);
    return error.empty();
}

std::string NetworkView::InvokeRpc(const RpcEvent& call) { return InvokeRpc(call.call.method, call.call.args); }

std::string NetworkView::InvokeRpc(std::string_view method, const ValueList& args) {
    // Checked first: a bad argument list runs nothing. Then run on the components there were when
    // the call came (a call may add components; destroying one waits for the end of the frame).
    const auto& components = gameObject().components();
    const size_t count = components.size();
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        const Component& c = *components[i];
        const MethodInfo* m = c.type().FindRpc(method);
        if (!m) continue;
        std::string error = m->CheckArgs(args);
        if (!error.empty()) return fmt::format("{}.{}: {}", c.type().name(), method, error);
        any = true;
    }
    if (!any)
        return fmt::format("no component of \"{}\" declares the remote call \"{}\"", gameObject().name, method);
    for (size_t i = 0; i < count && i < gameObject().components().size(); ++i) {
        Component* c = gameObject().components()[i].get();
        if (c->destroyPending()) continue;
        if (const MethodInfo* m = c->type().FindRpc(method)) m->invoke(c, args);
    }
    return {};
}

} // namespace kestrel::net
