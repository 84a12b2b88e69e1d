/*
 * Carries out delayed calls, calls by name and routines for a component, mostly by passing them to
 * its world. A call by name first looks the method up in the component's type, then checks its
 * parameters, and only then reaches the scheduler or runs. When the lookup or a check fails, a
 * warning is logged and nothing is scheduled or started.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kestrel {

const TypeInfoBase& Component::type() const { return *world().objects().TypeAt(slot()); }

void Component::SetEnabled(bool on) { world().SetEnabledInternal(*this, on); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->tag == tag; }

namespace {
// `what` names the calling operation for the warning. A null result has already been logged, so
// callers just return.
const MethodInfo* FindCallable(const Component& c, std::string_view method, const char* what) {
    const MethodInfo* m = c.type().FindMethod(method);
    if (!m) {
        log::Warning("{} '{}' on '{}': {} has no method of that name declared for calls by name", what, method,
                     c.gameObject().name, c.type().name());
    }
    return m;
}
} // namespace

void Component::Invoke(std::string_view method, float seconds) {
    const MethodInfo* m = FindCallable(*this, method, "Invoke");
    if (!m) return;
    if (!m->params.empty()) {
        log::Warning("Invoke '{}' on '{}': delayed calls take no arguments", method, gameObject_->name);
        return;
    }
    // A negative delay counts as 0. The last argument is the repeat interval: 0 here, while
    // InvokeRepeating lets through only values above 0.
    world().scheduler().Add(*this, *m, world().time().time() + std::max(0.0f, seconds), 0.0f);
}

void Component::InvokeRepeating(std::string_view method, float first, float every) {
    const MethodInfo* m = FindCallable(*this, method, "InvokeRepeating");
    if (!m) return;
    if (!m->params.empty()) {
        log::Warning("InvokeRepeating '{}' on '{}': delayed calls take no arguments", method, gameObject_->name);
        return;
    }
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(every > 0.0f)) {
        log::Warning("InvokeRepeating '{}' on '{}': the repeat interval must be above 0 (got {})", method,
                     gameObject_->name, every);
        return;
    }
    world().scheduler().Add(*this, *m, world().time().time() + std::max(0.0f, first), every);
}

void Component::CancelInvoke() { world().scheduler().Cancel(*this, {}); }
void Component::CancelInvoke(std::string_view method) {
    // The overload without arguments passes an empty name to the scheduler, so an empty name from
    // a caller is stopped here and cannot turn into that wider cancel.
    if (!method.empty()) world().scheduler().Cancel(*this, method);
}
bool Component::IsInvoking() const { return world().scheduler().Has(*this, {}); }
bool Component::IsInvoking(std::string_view method) const {
    // Same guard as in CancelInvoke: an empty name answers false instead of asking about the
    // component's calls in general.
    return !method.empty() && world().scheduler().Has(*this, method);
}

bool Component::CallMethod(std::string_view method, std::span<const Value> args) {
    const MethodInfo* m = FindCallable(*this, method, "Call");
    if (!m) return false;
    // An empty text means the arguments fit; anything else is the reason for the warning.
    std::string problem = m->CheckArgs(args);
    if (!problem.empty()) {
        log::Warning("Call '{}' on '{}': {}", method, gameObject_->name, problem);
        return false;
    }
    m->invoke(this, args);
    return true;
}

RoutineId Component::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }

RoutineId Component::StartRoutine(std::string_view method) {
    const MethodInfo* m = FindCallable(*this, method, "StartRoutine");
    if (!m) return 0;
    if (!m->returnsRoutine || !m->params.empty()) {
        log::Warning("StartRoutine '{}' on '{}': not a routine without arguments", method, gameObject_->name);
        return 0;
    }
    // The bound call starts the routine it returns.
    m->invoke(this, {});
    return 0;
}

void Component::StopRoutine(RoutineId id) { world().StopRoutine(id); }
void Component::StopAllRoutines() { world().StopRoutines(*this); }

RoutineId detail::StartRoutineOn(Component* owner, Routine routine) {
    return owner->StartRoutine(std::move(routine));
}

} // namespace kestrel
