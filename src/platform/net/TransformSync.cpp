/*
 * Carries an object's pose and named parameters from its owner to the other peers. On the owner
 * TakeSnapshot fills a message; elsewhere Receive stores messages in buffer_, and Update samples
 * it into the transform and params_. Awake has to run first, since it finds view_, which decides
 * the role.
 */
#include "platform/net/TransformSync.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"

namespace kestrel::net {

void TransformSync::Reflect(TypeInfo<TransformSync>& t) {
    t.field("send_rate", &TransformSync::send_rate).doc("snapshots per second from the owner");
    t.field("interpolation_delay", &TransformSync::interpolation_delay)
        .doc("seconds other peers show the object in the past");
}

void TransformSync::Awake() {
    view_ = gameObject().GetComponent<NetworkView>();
    // Read here only, so a later change of send_rate has no effect before the next Awake.
    rate_ = SyncRate(send_rate);
    // Reset in place: a pooled copy waking mid-game builds no new buffer.
    buffer_.Reset(static_cast<uint32_t>(std::max(0.0f, interpolation_delay) * 1000.0f));
    if (auto* service = world().GetService<RoomService>()) service->AttachSync(*this);
}

void TransformSync::OnDestroy() {
    if (auto* service = world().GetService<RoomService>()) service->DetachSync(*this);
}

void TransformSync::SetParameter(const std::string& name, const Value& value) {
    for (SyncParam& p : params_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    params_.push_back({name, value});
}

// The pointer goes into params_, so a SetParameter that adds a name or an Update that applies a
// sample can invalidate it.
const Value* TransformSync::Parameter(const std::string& name) const {
    for (const SyncParam& p : params_)
        if (p.name == name) return &p.value;
    return nullptr;
}

bool TransformSync::TakeSnapshot(uint64_t nowMs, Sync& out) {
    // Due comes last because returning true advances its schedule; asked earlier, it would use up
    // turns on which nothing is sent.
    if (!view_ || view_->viewId() == 0 || !view_->IsMine() || !rate_.Due(nowMs)) return false;
    out.viewId = view_->viewId();
    out.timeMs = static_cast<uint32_t>(nowMs);
    out.position = transform().position();
    out.rotation = transform().rotation();
    out.params = params_;
    return true;
}

void TransformSync::Receive(const Sync& snapshot, uint64_t localNowMs) {
    if (view_ && view_->IsMine()) return;  // our own pose is the truth here
    buffer_.Push(snapshot, localNowMs);
    configured_ = true;
}

void TransformSync::Update() {
    if (!configured_ || !view_ || view_->IsMine()) return;
    auto* service = world().GetService<RoomService>();
    if (!service) return;
    SyncSample s;
    if (!buffer_.Sample(service->client().NowMs(), s)) return;
    transform().SetPositionAndRotation(s.position, s.rotation);
    // Should this peer become the owner, its snapshots go on from these values.
    params_ = std::move(s.params);
}

} // namespace kestrel::net
