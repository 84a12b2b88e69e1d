/*
 * Builds the list anew on each call from a few shared values and keeps no state. The decoder
 * fuzzer encodes it once and picks entries by index modulo the count, so adding or reordering
 * entries changes what a given fuzz input means.
 */
#pragma once
// One filled-in message of every kind, client's and server's, so each layout is exercised in both
// directions: the codec tests walk them and the decoder fuzzer starts its mutations from them.
#include <vector>

#include "platform/net/Protocol.h"

namespace kestrel::net::test {

inline std::vector<Message> SampleMessages() {
    // Holds one value of each type used in properties here, including the empty one.
    PropertyMap props{{"roomIndex", int32_t{3}}, {"night", true}, {"fog", 0.25f}, {"map", std::string("Plane")},
                      {"gone", std::monostate{}}};
    // The negative integer and negative coordinate exercise the sign.
    ValueList args{int32_t{-7}, 1.5f, false, std::string("Breach"), Vec3{1, -2, 3}, Quat{0, 0.7071f, 0, 0.7071f}};
    Sync sync{1001, 123456, {4, 5, 6}, {0, 0, 0, 1}, {{"speed", 2.5f}, {"crouch", true}, {"state", int32_t{2}}}};
    // Filled-in fields matter: the fuzzer decodes a sample of the same kind into a reused result
    // first, so leftovers would show up as a difference.
    return {
        Hello{"3f2b8a10-0000-4000-8000-000000000001", "eu", "1.11", "Ana"},
        CreateRoom{"2481", 4, true, props},
        JoinRoom{"2481"},
        JoinRandom{},
        LeaveRoom{},
        SetRoomState{true, false, props},
        Rpc{12, "GetDamageRPC", RpcTarget::OthersBuffered, args},
        Spawn{1002, "Gadgets/Flash Bang", {1, 2, 3}, {0, 1, 0, 0}, true},
        Destroy{1002},
        sync,
        Custom{9, EventTarget::MasterClient, {1, 2, 3, 255}},
        RequestViewIds{},
        Welcome{},
        Rejected{DisconnectCause::ProtocolMismatch, "wire version 9"},
        JoinedRoom{"2481", 2, 1, 4, true, props, {{1, "Ana"}, {2, "Bo"}}, 2000, 1000},
        JoinFailed{JoinOp::Join, 32758, "room \"9999\" does not exist"},
        PlayerEntered{{3, "Cy"}},
        PlayerLeft{3},
        MasterChanged{2},
        RoomStateChanged{1, false, props},
        RpcEvent{2, Rpc{12, "BagTaken", RpcTarget::AllBufferedViaServer, {}}},
        SpawnEvent{0, 1, Spawn{1003, "Spawnables/EnemySubPrefabs/Shotgun", {}, {}, true}},
        DestroyEvent{1, 1003},
        SyncEvent{2, sync},
        CustomEvent{2, 9, std::vector<uint8_t>(64, 0xAB)},
        ViewIds{3000, 1000},
    };
}

} // namespace kestrel::net::test
