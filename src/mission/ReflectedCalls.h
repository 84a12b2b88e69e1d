#pragma once
// The mission controller drives a few parts that are built beside it (the operator's gestures, the
// hostiles, the avatars) through their reflected names, the same way delays and remote
// calls reach them, so it needs none of their headers and a part that is not there yet is skipped.
#include <optional>
#include <string_view>

#include "platform/core/Value.h"

namespace kestrel {

class Component;
class GameObject;

/// Calls `method` on `c` when its type declares it; false, quietly, when it does not.
bool CallIfDeclared(Component& c, std::string_view method, const ValueList& args = {});
/// The reflected bool field `field` of `c`, or nothing when it has none.
std::optional<bool> ReadBool(const Component& c, std::string_view field);
/// The first component of `go` whose reflected type is called `typeName`.
Component* FindComponentNamed(const GameObject& go, std::string_view typeName);

} // namespace kestrel
