#pragma once

namespace kestrel {

class TypeRegistry;

/// The operator (Player, FirstPersonBody, PickUpColliders) and the avatar stand-in it drives until the
/// avatar lands. Its gun, `GunScript`, registers with the weapons types.
void RegisterPlayerTypes(TypeRegistry& types);

} // namespace kestrel
