#pragma once
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Value.h"

namespace kestrel {

class GameObject;
class Transform;
class TypeInfoBase;
class Collider;   // physics
struct Collision; // physics

/// Returns a component to its world's pool; components are never deleted with plain `delete`.
struct ComponentDeleter {
    void operator()(Component* c) const noexcept;
};

/// Phases a component type takes part in; found from the virtuals it overrides.
enum Phase : uint32_t {
    kPhaseFixedUpdate = 1u << 0,
    kPhaseUpdate = 1u << 1,
    kPhaseLateUpdate = 1u << 2,
};

/// A behaviour attached to a game object. Lifecycle, called by the world in a fixed order:
/// Awake, OnEnable, Start (before its first update), FixedUpdate (each fixed step), Update,
/// LateUpdate, OnDisable, OnDestroy; plus trigger and collision calls from physics.
/// Overrides must be public so the world can tell which phases a type uses.
class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const TypeInfoBase& type() const;

    /// The component's own switch; Update and friends run only when it and its object are active.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // --- Calls by name (only methods declared with invokable/rpc in Reflect) ---
    /// Calls `method` after `seconds` of scaled time; keeps running while disabled, dies with the component.
    void Invoke(std::string_view method, float seconds);
    void InvokeRepeating(std::string_view method, float first, float every);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;
    /// Calls a declared method now. A name that is not declared, or arguments that do not match,
    /// log a warning and return false.
    bool CallMethod(std::string_view method, std::span<const Value> args = {});
    /// Braced arguments stay on the caller's stack, so a call by name from a hot path allocates nothing.
    bool CallMethod(std::string_view method, std::initializer_list<Value> args) {
        return CallMethod(method, std::span<const Value>(args.begin(), args.size()));
    }

    // --- Routines ---
    RoutineId StartRoutine(Routine routine);
    /// Starts a declared method that returns a Routine, by name.
    RoutineId StartRoutine(std::string_view method);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    bool CompareTag(std::string_view tag) const;
    bool destroyPending() const override { return destroyPending_; }

private:
    friend class World;
    friend class GameObject;
    // Kept small on purpose: the flags fill the base's tail padding, so a derived component's own
    // fields still share the first cache line, which is what the per-frame loops touch.
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; ///< OnEnable ran and OnDisable has not
    bool startQueued_ = false;
    /// started, enabled and in an active hierarchy: cached so the per-frame loops read one flag.
    bool runnable_ = false;
    bool inPhaseLists_ = false;
    bool destroyPending_ = false;
    GameObject* gameObject_ = nullptr;
    // The type lives in the world's object table by slot, like the creation id.
};

} // namespace kestrel
