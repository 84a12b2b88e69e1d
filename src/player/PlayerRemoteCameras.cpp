// The operator's drone and wall camera: thrown with a tap, looked through with the next, closed with
// another, recalled by holding the key, picked up again by walking into them.
#include "player/Player.h"

namespace kestrel {

void Player::UpdateDroneKey(float) {}
void Player::UpdateCameraPickUp() {}
void Player::UpdateMinicamKey(float) {}
void Player::ThrowDrone() {}
void Player::OpenDrone() {}
void Player::ThrowMinicam() {}
void Player::OpenMinicam() {}

} // namespace kestrel
