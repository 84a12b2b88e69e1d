#include "mission/ReflectedCalls.h"

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

bool CallIfDeclared(Component& c, std::string_view method, const ValueList& args) {
    if (!c.type().FindMethod(method)) return false;
    return c.CallMethod(method, args);
}

std::optional<bool> ReadBool(const Component& c, std::string_view field) {
    const FieldInfo* f = c.type().FindField(field);
    if (!f) return std::nullopt;
    nlohmann::json v = f->access->Write(&c);
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

Component* FindComponentNamed(const GameObject& go, std::string_view typeName) {
    for (const auto& c : go.components())
        if (c->type().name() == typeName) return c.get();
    return nullptr;
}

} // namespace kestrel
