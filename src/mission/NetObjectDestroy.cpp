/*
 * Forwards a level object's removal requests to the scene's NetObjectManager, which turns them
 * into calls to every peer. Nothing is removed here: the object goes when the manager's remote
 * call runs.
 */
#include "mission/NetObjectDestroy.h"

#include "mission/NetObjectManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {

// Looked up anew on each request. Without a manager the request is dropped with a warning, so
// callers test for null and do nothing more.
NetObjectManager* SceneManager(const Component& c) {
    auto* m = c.world().FindObjectOfType<NetObjectManager>(true);
    if (!m) log::Warning("level objects: no NetObjectManager for \"{}\"", c.gameObject().name);
    return m;
}

} // namespace

void NetObjectDestroy::Reflect(TypeInfo<NetObjectDestroy>& t) {
    t.invokable("DestroyObjectNow", &NetObjectDestroy::DestroyObjectNow);
    t.invokable("Deactivate", &NetObjectDestroy::Deactivate);
}

void NetObjectDestroy::DestroyObjectNow() {
    if (auto* m = SceneManager(*this)) m->DestroyObjectNow(*this);
}

void NetObjectDestroy::Deactivate() {
    if (auto* m = SceneManager(*this)) m->DeactivateObjectNow(*this);
}

} // namespace kestrel
