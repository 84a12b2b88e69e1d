/*
 * Calls methods that data names by target, component and method. InvokeUiCalls looks up the
 * component's type, then the component on the target and the method for each entry, and a failed
 * lookup skips that entry without stopping the rest.
 */
#include "platform/ui/UiCall.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void UiCall::Reflect(TypeInfo<UiCall>& t) {
    t.field("target", &UiCall::target).doc("object whose component is called");
    t.field("component", &UiCall::component).doc("component type name");
    t.field("method", &UiCall::method).doc("invokable method name");
}

void InvokeUiCalls(World& world, const std::vector<UiCall>& calls, const ValueList& args, const char* eventName) {
    for (const UiCall& call : calls) {
        GameObject* go = call.target.get();
        if (!go) continue;
        const TypeInfoBase* type = world.types().Find(call.component);
        // An unknown type leaves c and m null, so it ends in the same warning as a component the
        // target lacks.
        Component* c = type ? go->GetComponent(*type) : nullptr;
        const MethodInfo* m = type ? type->FindMethod(call.method) : nullptr;
        if (!c || !m) {
            log::Warning("UI {}: {} has no {}.{}", eventName, go->name, call.component, call.method);
            continue;
        }
        if (m->params.empty()) c->CallMethod(call.method);
        else c->CallMethod(call.method, args);
    }
}

} // namespace kestrel
