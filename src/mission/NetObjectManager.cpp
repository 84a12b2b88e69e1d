/*
 * Numbers the level holder's objects once, then uses those numbers to remove objects on every
 * peer. A request enters through DestroyObjectNow or DeactivateObjectNow, Send turns the object
 * into its list position, and the matching RPC turns the position back into this peer's own object
 * through Entry. Registration has to come before any request, and the lists must keep their order
 * and length afterwards, because a position is all that travels.
 */
#include "mission/NetObjectManager.h"

#include <algorithm>

#include "mission/LevelHolder.h"
#include "mission/NetObjectDestroy.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"

namespace kestrel {

void NetObjectManager::Reflect(TypeInfo<NetObjectManager>& t) {
    t.field("AllPVDestroys", &NetObjectManager::AllPVDestroys).doc("filled on creation; scene values are replaced");
    t.field("AllPVSetActiveFalse", &NetObjectManager::AllPVSetActiveFalse)
        .doc("filled on creation; scene values are replaced");
    t.field("pv", &NetObjectManager::pv);
    t.field("l", &NetObjectManager::l);
    t.rpc("DestroyObjectNewRPC", &NetObjectManager::DestroyObjectNewRPC);
    t.rpc("DeactivateObjectNewRPC", &NetObjectManager::DeactivateObjectNewRPC);
}

void NetObjectManager::Awake() {
    // The lists are the wire identity: built from the level holder alone, whatever the scene held,
    // so that every peer numbers the same objects the same way.
    if (registered_) return;
    // Reached only while no holder has registered. Clearing after that would leave both lists
    // empty for good, since Register refuses to run twice. With no holder found, they stay empty
    // until the holder calls Register.
    AllPVDestroys.clear();
    AllPVSetActiveFalse.clear();
    if (auto* holder = world().FindObjectOfType<LevelHolder>(true)) Register(*holder);
}

void NetObjectManager::Register(LevelHolder& holder) {
    if (registered_) return;
    registered_ = true;
    l = &holder;
    // Cleared here too, because the holder may call before this manager's Awake has dropped the
    // scene's values.
    AllPVDestroys.clear();
    AllPVDestroys.insert(AllPVDestroys.end(), holder.Enemies.begin(), holder.Enemies.end());
    // Bags follow enemies in one numbering: with 3 enemies and 2 bags, the second bag is entry 4.
    AllPVDestroys.insert(AllPVDestroys.end(), holder.Bags.begin(), holder.Bags.end());
    // Traps are numbered separately from 0, so an index means something only together with the RPC
    // it came with.
    AllPVSetActiveFalse = holder.Traps;
}

void NetObjectManager::Send(const char* method, const std::vector<Ref<NetObjectDestroy>>& list,
                            NetObjectDestroy& object) {
    auto it = std::find(list.begin(), list.end(), &object);
    if (it == list.end()) {
        log::Warning("level objects: \"{}\" is not a listed level object; {} not sent", object.gameObject().name,
                     method);
        return;
    }
    net::NetworkView* view = pv.get();
    if (!view) {
        log::Warning("level objects: \"{}\" has no network view; {} not sent", gameObject().name, method);
        return;
    }
    // The sender removes nothing at this point; its own copy goes through the same RPC as everyone
    // else's.
    view->RPC(method, net::RpcTarget::AllBuffered, static_cast<int32_t>(it - list.begin()));
}

void NetObjectManager::DestroyObjectNow(NetObjectDestroy& object) {
    Send("DestroyObjectNewRPC", AllPVDestroys, object);
}

void NetObjectManager::DeactivateObjectNow(NetObjectDestroy& object) {
    Send("DeactivateObjectNewRPC", AllPVSetActiveFalse, object);
}

GameObject* NetObjectManager::Entry(const char* method, const std::vector<Ref<NetObjectDestroy>>& list,
                                    int32_t i) const {
    // The index comes from another peer: check it before it touches the list. One that was never in
    // range means the peers numbered different lists, which is worth a warning.
    if (i < 0 || static_cast<size_t>(i) >= list.size()) {
        log::Warning("level objects: {} {} is outside the {} listed objects; ignored", method, i, list.size());
        return nullptr;
    }
    NetObjectDestroy* target = list[static_cast<size_t>(i)].get();
    // An entry outlives its object so that later positions do not shift. A repeated call, or one
    // that arrives while destruction is pending, therefore ends here as normal, at debug level
    // only.
    if (!target || target->gameObject().destroyPending()) {
        log::Debug("level objects: {} {}: the object is already gone here; ignored", method, i);
        return nullptr;
    }
    return &target->gameObject();
}

void NetObjectManager::DestroyObjectNewRPC(int32_t i) {
    if (GameObject* go = Entry("DestroyObjectNewRPC", AllPVDestroys, i)) world().Destroy(go);
}

void NetObjectManager::DeactivateObjectNewRPC(int32_t i) {
    if (GameObject* go = Entry("DeactivateObjectNewRPC", AllPVSetActiveFalse, i)) go->SetActive(false);
}

} // namespace kestrel
