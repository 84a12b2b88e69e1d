/*
 * Maps the codes of refused joins and creates, and the causes of failed connections, to fixed
 * texts; the returned views point at string literals, so they stay valid for the whole run.
 */
#include "frontend/ConnectionTexts.h"

namespace kestrel {

std::string_view JoinFailureText(int16_t code, bool creating) {
    using E = net::JoinError;
    // The raw code may match no enumerator; with no default it then leaves the switch and gets the
    // general text below.
    switch (static_cast<E>(code)) {
    case E::RoomNotFound: return "Room not found";
    case E::RoomExists: return "Room code taken";
    case E::RoomFull: return "Room is full";
    case E::RoomClosed: return "Mission already started";
    case E::TooManyRooms: return "The room server is full";
    case E::NoRandomRoom:
    case E::InvalidRequest: break;
    }
    return creating ? "Could not create the room" : "Could not join the room";
}

std::string_view ConnectFailureText(net::DisconnectCause cause) {
    using C = net::DisconnectCause;
    switch (cause) {
    case C::ProtocolMismatch: return "Update the game to play online";
    case C::ServerFull: return "The room server is full";
    default: return "Cannot reach the room server";
    }
}

} // namespace kestrel
