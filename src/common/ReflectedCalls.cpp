/*
 * Finds and calls component methods by their reflected names, asking each component's type for the
 * method first.
 */
#include "common/ReflectedCalls.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/World.h"

namespace kestrel {

bool CallIfDeclared(Component& c, std::string_view method, std::initializer_list<Value> args) {
    if (!c.type().FindMethod(method)) return false;
    // From here on the result is whatever CallMethod reports, not merely that the method is
    // declared.
    return c.CallMethod(method, args);
}

Component* FindDeclaring(const GameObject& go, std::string_view method) {
    for (const auto& c : go.components())
        if (c->type().FindMethod(method)) return c.get();
    return nullptr;
}

void FindAllDeclaring(const World& world, std::string_view method, std::vector<Component*>& out) {
    // Clearing first lets a caller reuse one vector without mixing in the finds of an earlier
    // search.
    out.clear();
    // Two references: small enough for the walk's std::function to hold without allocating.
    world.VisitObjects([&out, method = &method](GameObject& go) {
        // There is no stop at the first match as in FindDeclaring: an object with two matching
        // components adds both.
        for (const auto& c : go.components())
            if (c->type().FindMethod(*method)) out.push_back(c.get());
    });
}

} // namespace kestrel
