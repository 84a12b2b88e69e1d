#pragma once
// Calls between game folders that must not include each other go by the callee's reflected method
// names, the same way delays and remote calls reach them: the mission asks the operator for gestures
// that come with its later steps (night vision, covering the eyes), a sound player raises the radius
// effects beside it, anyone reports daily-mission progress. A callee that does not declare the method
// is skipped quietly rather than missing at build time.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace kestrel {

class Component;
class GameObject;
class World;

/// Calls `method` on `c` when its type declares it; false, quietly, when it does not.
bool CallIfDeclared(Component& c, std::string_view method, std::initializer_list<Value> args = {});

/// The first component of `go` whose type declares `method`, or null.
Component* FindDeclaring(const GameObject& go, std::string_view method);

/// Every component of the loaded scenes whose type declares `method`, inactive ones included, in
/// hierarchy order, into `out` (cleared first). Collected before anyone is called, so a callee that
/// spawns or destroys cannot disturb the walk.
void FindAllDeclaring(const World& world, std::string_view method, std::vector<Component*>& out);

} // namespace kestrel
