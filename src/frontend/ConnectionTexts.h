#pragma once
// What the connecting screen says when a room cannot be had, in the player's words. The game's
// connection shows these and a headless run prints them, so a player and a script read the same.
#include <cstdint>
#include <string_view>

#include "platform/net/Protocol.h"

namespace kestrel {

/// A refused join or create, by the room service's code: "Room not found", "Room code taken",
/// "Room is full", "Mission already started", or a general text for the rest.
std::string_view JoinFailureText(int16_t code, bool creating);
/// The room server could not be reached, or refused this game.
std::string_view ConnectFailureText(net::DisconnectCause cause);
/// An established connection ended before this peer was in a room.
inline constexpr std::string_view kLostBeforeRoomText = "Lost the connection to the room server";

} // namespace kestrel
