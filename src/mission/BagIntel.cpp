#include "mission/BagIntel.h"

#include "common/DetectObstruction.h"
#include "mission/Manager.h"
#include "common/DailyMissionProgress.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"

namespace kestrel {

namespace {
} // namespace

void BagIntel::Reflect(TypeInfo<BagIntel>& t) {
    t.field("PlayerDetect", &BagIntel::PlayerDetect);
    t.field("isTaken", &BagIntel::isTaken);
    t.rpc("BagTaken", &BagIntel::BagTaken);
}

void BagIntel::Awake() { pv = GetComponent<net::NetworkView>(); }

void BagIntel::Update() {
    if (isTaken) return;
    DetectObstruction* volume = PlayerDetect.get();
    if (!volume || !volume->Obstruction) return;
    isTaken = true;
    if (net::NetworkView* view = pv.get()) {
        view->RPC("BagTaken", net::RpcTarget::AllBufferedViaServer);
        return;
    }
    log::Warning("intel: bag \"{}\" has no network view; counted here only", gameObject().name);
    BagTaken();
}

void BagIntel::BagTaken() {
    if (counted_) {
        log::Debug("intel: bag \"{}\" reported again; already counted", gameObject().name);
        return;
    }
    counted_ = true;
    isTaken = true;
    if (auto* m = world().FindObjectOfType<Manager>(true)) ++m->BagsCollected;
    CompleteDailyMission(world(), DailyMissionType::IntelCollected);
    // A bag placed in the map is a scene object, which the room cannot destroy on every peer; each
    // peer removes its own copy on the report instead. It stays in the scene, inactive, so that a
    // late duplicate report still finds the bag rather than waiting for it for ever.
    gameObject().SetActive(false);
}

} // namespace kestrel
