#pragma once

namespace kestrel {

class TypeRegistry;

/// The world's objects: breakable walls and panes, loose props.
void RegisterWorldTypes(TypeRegistry& types);

} // namespace kestrel
