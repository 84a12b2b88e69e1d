#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

class Scene;

/// A named thing in a scene: a transform plus components. Created and destroyed only through the world.
class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    /// Marks scenery that never moves (navigation bakes and static batching read it).
    bool isStatic = false;

    int layer() const { return layer_; }
    /// Moves the object to a layer (0-31); physics sees the change at once.
    void SetLayer(int layer);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool destroyPending() const override { return destroyPending_; }

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    const std::vector<std::unique_ptr<Component, ComponentDeleter>>& components() const { return components_; }

    template <class T> T* AddComponent();
    /// Adds a component by its reflected type; null for a type that is not a component.
    Component* AddComponent(const TypeInfoBase& type);

    template <class T> T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) return transform_;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* GetComponent(const TypeInfoBase& type) const {
        for (const auto& c : components_)
            if (type.IsInstance(c.get())) return c.get();
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    /// Depth first, this object first; inactive objects are skipped unless asked for.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_->children())
            if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (Transform* c : transform_->children())
            c->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    /// This object, then its parents.
    template <class T> T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

private:
    friend class World;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component, ComponentDeleter>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; ///< false until the world activates it
    bool staged_ = false;            ///< built by a loader, not yet part of the world
    bool destroyPending_ = false;
    /// The root of a tree instantiated from a prefab resource: destroyed whole, it may be recycled.
    bool resourceRoot_ = false;
    /// Which resource every object of such a tree came from (0: none); recycling checks membership.
    uint32_t resource_ = 0;
};

// Component conveniences that need GameObject.
inline Transform& Component::transform() const { return gameObject_->transform(); }
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

template <class T> T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes component types");
    return static_cast<T*>(AddComponent(TypeOf<T>()));
}

} // namespace kestrel
