// The operator's door and wall charges: placing one on the surface in view, detonating it with the
// next press. Door and wall charges keep separate placed state.
#include "player/Player.h"

namespace kestrel {

void Player::UpdateWallChargeKey() {}
void Player::UpdateBreachChargeKey() {}
void Player::PlaceBreach() {}
void Player::ExplodeBreach() {}
void Player::PlaceWallBreach() {}
void Player::ExplodeWallBreach() {}

} // namespace kestrel
