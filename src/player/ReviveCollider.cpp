/*
 * Polls a detection volume each physics step and revives a downed operator found there, while a
 * timer set in Start removes the object. The view cached in Start later decides how DestroyNow
 * removes it. HasRevived stops the polling after one success, but the object stays until the timer
 * fires.
 */
#include "player/ReviveCollider.h"

#include "common/PeerAuthority.h"
#include "common/DetectObstruction.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "player/Player.h"

namespace kestrel {

void ReviveCollider::Reflect(TypeInfo<ReviveCollider>& t) {
    t.field("HasRevived", &ReviveCollider::HasRevived);
    t.field("PlayerDetect", &ReviveCollider::PlayerDetect);
    t.invokable("DestroyNow", &ReviveCollider::DestroyNow);
}

void ReviveCollider::Start() {
    pv = gameObject().GetComponent<net::NetworkView>();
    Invoke("DestroyNow", 2.0f);
}

void ReviveCollider::DestroyNow() {
    net::NetworkView* view = pv.get();
    if (!ActsHere(view)) return;
    auto* rooms = world().GetService<net::RoomService>();
    // Without a view, a non-zero id or a joined room, only the local object is destroyed.
    if (view && rooms && view->viewId() != 0 && rooms->client().InRoom()) rooms->Destroy(gameObject());
    else world().Destroy(&gameObject());
}

void ReviveCollider::FixedUpdate() {
    const DetectObstruction* detect = PlayerDetect.get();
    if (HasRevived || !detect || detect->Object.empty()) return;
    GameObject* first = detect->Object.front().get();
    if (!first) return;
    // Only the downed operator's own peer has it down: other peers' copies are never downed.
    if (Player* op = first->GetComponentInParent<Player>()) {
        p = op;
        // An operator still standing leaves HasRevived false, so later steps check again.
        if (op->Downed) {
            op->Revive();
            HasRevived = true;
        }
    }
}

} // namespace kestrel
