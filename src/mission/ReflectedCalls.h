#pragma once
// The mission controller asks the operator for gestures that come with its later steps (night vision,
// covering the eyes) by their reflected names, the same way delays and remote calls reach them, so a
// gesture the operator does not have yet is skipped rather than missing at build time.
#include <string_view>

#include "platform/core/Value.h"

namespace kestrel {

class Component;

/// Calls `method` on `c` when its type declares it; false, quietly, when it does not.
bool CallIfDeclared(Component& c, std::string_view method, const ValueList& args = {});

} // namespace kestrel
