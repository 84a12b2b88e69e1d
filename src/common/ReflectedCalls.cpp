#include "common/ReflectedCalls.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

bool CallIfDeclared(Component& c, std::string_view method, std::initializer_list<Value> args) {
    if (!c.type().FindMethod(method)) return false;
    return c.CallMethod(method, args);
}

Component* FindDeclaring(const GameObject& go, std::string_view method) {
    for (const auto& c : go.components())
        if (c->type().FindMethod(method)) return c.get();
    return nullptr;
}

} // namespace kestrel
