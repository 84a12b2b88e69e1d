/*
 * Checks that the type declares the method before calling, so an unknown name just returns false.
 */
#include "mission/ReflectedCalls.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

bool CallIfDeclared(Component& c, std::string_view method, const ValueList& args) {
    if (!c.type().FindMethod(method)) return false;
    return c.CallMethod(method, args);
}

} // namespace kestrel
