/*
 * Passes each change on to the world together with this object, and keeps no logic of its own
 * here.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace kestrel {

void GameObject::SetActive(bool active) { world().SetActiveInternal(*this, active); }

void GameObject::SetLayer(int layer) { world().SetLayerInternal(*this, layer); }

Component* GameObject::AddComponent(const TypeInfoBase& type) { return world().AddComponentLive(*this, type); }

} // namespace kestrel
