#pragma once

namespace kestrel {

class TypeRegistry;

/// The operator (Player, FirstPersonBody, PickUpColliders) and the stand-ins it drives until the gun
/// and avatar issues land.
void RegisterPlayerTypes(TypeRegistry& types);

} // namespace kestrel
