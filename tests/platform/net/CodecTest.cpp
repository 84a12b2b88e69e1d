/*
 * Checks the wire codec in both directions: messages go through Encode, the bytes go through
 * Decode, and the result is compared with the message that went in. The same DecodeResult or byte
 * buffer is often used again for the next message, so that anything left over from the last one
 * shows up as a difference. A table of fixed bytes pins the format itself, since a round trip
 * would still succeed if writer and reader changed together. Truncated and hand-built inputs then
 * cover refusal, where the result must say what was wrong. The helpers at the top assemble such
 * raw inputs.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string_view>

#include "SampleMessages.h"
#include "platform/net/Protocol.h"
#include "platform/net/Wire.h"

using namespace kestrel;
using namespace kestrel::net;
using namespace kestrel::net::test;

namespace {

// Turns pairs of hex digits into bytes, so "0104" gives {1, 4}. The loop needs two digits at a
// time: a lone last digit is dropped without notice, and an empty text gives no bytes.
std::vector<uint8_t> FromHex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// The two bytes in front of each message body, version first. A kind without fields is nothing
// more than this, as JoinRandom with its golden row "0104" shows.
std::vector<uint8_t> Header(MsgType t) { return {kWireVersion, static_cast<uint8_t>(t)}; }

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(Codec, EveryMessageRoundTripsAndCoversEveryType) {
    auto samples = SampleMessages();
    // A kind added to the variant without a sample stops the test here, so new messages cannot
    // slip past the sweeps that rely on this list.
    ASSERT_EQ(samples.size(), std::variant_size_v<Message>);
    for (const Message& m : samples) {
        std::vector<uint8_t> bytes = Encode(m);
        DecodeResult d = Decode(bytes);
        ASSERT_TRUE(d.ok) << TypeName(TypeOf(m)) << ": " << d.error;
        EXPECT_EQ(d.message, m) << TypeName(TypeOf(m));
        EXPECT_EQ(Encode(d.message), bytes) << TypeName(TypeOf(m));
    }
}

TEST(Codec, OneResultDecodesMessageAfterMessage) {
    // What an earlier message left in the reused result (texts, arguments) must never show in the next.
    auto samples = SampleMessages();
    DecodeResult reused;
    for (int round = 0; round < 2; ++round)
        for (const Message& m : samples) {
            ASSERT_TRUE(Decode(Encode(m), reused)) << TypeName(TypeOf(m)) << ": " << reused.error;
            EXPECT_EQ(reused.message, m) << TypeName(TypeOf(m));
            EXPECT_TRUE(reused.error.empty());
        }
    const Rpc shorter{3, "Go", RpcTarget::All, {}};
    ASSERT_TRUE(Decode(Encode(Rpc{12, "GetDamageRPC", RpcTarget::OthersBuffered, {1.5f, int32_t{2}}}), reused));
    ASSERT_TRUE(Decode(Encode(shorter), reused));
    EXPECT_EQ(reused.message, Message(shorter));
    // With no arguments the last byte of this call is its argument count, 0. Cutting it off makes
    // the reader run out of input, and the failure must replace the success still held in the
    // reused result.
    std::vector<uint8_t> cut = Encode(shorter);
    cut.pop_back();
    EXPECT_FALSE(Decode(cut, reused));
    EXPECT_FALSE(reused.ok);
    EXPECT_FALSE(reused.error.empty());
}

TEST(Codec, RelayedEventsAreTheEventsBytesWhateverTheReusedBufferHeld) {
    Sync sync{1001, 77, {1, 2, 3}, {0, 0, 0, 1}, {{"speed", 2.5f}, {"crouch", true}}};
    Custom custom{9, EventTarget::Others, {1, 2, 3, 255}};
    // A longer message left in the buffer must not leak into the next one.
    std::vector<uint8_t> buffer(300, 0xEE);
    // The buffer starts out longer than the message, so the encoder has to shrink it as well as
    // overwrite it; a stale 0xEE at the end would fail the comparison.
    EncodeSyncEvent(4, sync, buffer);
    EXPECT_EQ(buffer, Encode(SyncEvent{4, sync}));
    buffer.assign(300, 0xEE);
    EncodeCustomEvent(-3, custom, buffer);
    // The event holds the sender, the code and the payload but no target, so EventTarget::Others
    // from the request leaves no trace in these bytes.
    EXPECT_EQ(buffer, Encode(CustomEvent{-3, 9, custom.payload}));
    EncodeCustomEvent(5, Custom{1, EventTarget::All, {}}, buffer);
    EXPECT_EQ(buffer, Encode(CustomEvent{5, 1, {}}));
}

TEST(Codec, MessagesEncodedFromTheirPartsAreTheMessagesBytes) {
    const ValueList args{int32_t{-7}, 1.5f, std::string("Breach")};
    const Rpc rpc{12, "GetDamageRPC", RpcTarget::OthersBuffered, args};
    const Spawn spawn{1002, "Enemies/EnemyBullet", {1, 2, 3}, {0, 1, 0, 0}, true};
    // Each row pairs a message with a call that writes the same bytes straight into a buffer. Some
    // of the lambdas hold the locals above by reference, so they may run only within this test.
    const std::vector<std::pair<Message, std::function<void(std::vector<uint8_t>&)>>> cases = {
        {rpc, [&](auto& out) { EncodeRpc(rpc.viewId, rpc.method, rpc.target, rpc.args, out); }},
        {RpcEvent{3, rpc}, [&](auto& out) { EncodeRpcEvent(3, rpc, out); }},
        {spawn, [&](auto& out) { EncodeSpawn(spawn.viewId, spawn.path, spawn.position, spawn.rotation, true, out); }},
        {SpawnEvent{0, 2, spawn}, [&](auto& out) { EncodeSpawnEvent(0, 2, spawn, out); }},
        {Destroy{1002}, [](auto& out) { EncodeDestroy(1002, out); }},
        {DestroyEvent{2, 1002}, [](auto& out) { EncodeDestroyEvent(2, 1002, out); }},
        {JoinRoom{"2481"}, [](auto& out) { Encode(Message(JoinRoom{"2481"}), out); }},
    };
    for (const auto& [message, encode] : cases) {
        // Whatever a reused buffer held before must not leak into the message.
        std::vector<uint8_t> buffer(300, 0xEE);
        encode(buffer);
        EXPECT_EQ(buffer, Encode(message)) << TypeName(TypeOf(message));
    }
}

TEST(Codec, EveryKindOfMessageKeepsTheBytesPeersAndTheServerSpeak) {
    // Written down from the codec that shipped: a peer of an older build and the room server read
    // exactly these bytes, so any change here is a wire version bump, not a refactor.
    PropertyMap props{{"roomIndex", int32_t{3}}, {"night", true}, {"fog", 0.25f}, {"map", std::string("Plane")},
                      {"spot", Vec3{1, -2, 3}}, {"turn", Quat{0, 0.7071f, 0, 0.7071f}}, {"gone", std::monostate{}}};
    // One argument of each value kind but the empty one. In the Rpc row below a kind byte precedes
    // each value: 01 integer, 02 float, 03 boolean, 04 text, 05 vector, 06 rotation, so -7 reads
    // 01 f9ffffff.
    ValueList args{int32_t{-7}, 1.5f, false, std::string("Breach"), Vec3{1, -2, 3}, Quat{0, 0.7071f, 0, 0.7071f}};
    // Sync parameters stay in the order given, speed, crouch, state, behind a one-byte count. Room
    // properties differ: they have a two-byte count and come out sorted by name, so `props` starts
    // with "roomIndex" here but with "fog" in its bytes.
    Sync sync{1001, 123456, {4, 5, 6}, {0, 0, 0, 1}, {{"speed", 2.5f}, {"crouch", true}, {"state", int32_t{2}}}};
    // How to read a row, by the example of Destroy: 01 is the version, 09 the type, and 04030201
    // the view id 0x01020304 with its lowest byte first. Texts have a two-byte length in front, so
    // "2481" is 0400 32343831.
    const std::pair<Message, std::string_view> rows[] = {
        {Hello{"3f2b8a10", "eu", "1.11", "Ana"},
         "010108003366326238613130020065750400312e31310300416e61"},
        {CreateRoom{"2481", 4, true, props},
         "0102040032343831040107000300666f67020000803e0400676f6e650003006d6170040500506c616e6505006e696768"
         "7403010900726f6f6d496e6465780103000000040073706f74050000803f000000c00000404004007475726e06000000"
         "008104353f000000008104353f"},
        {CreateRoom{"", 2, false, {}},
         "0102000002000000"},
        {JoinRoom{"2481"},
         "0103040032343831"},
        {JoinRandom{},
         "0104"},
        {LeaveRoom{},
         "0105"},
        {SetRoomState{true, false, {{"night", false}, {"gone", std::monostate{}}}},
         "0106010002000400676f6e650005006e696768740300"},
        {Rpc{12, "GetDamageRPC", RpcTarget::OthersBuffered, args},
         "01070c0000000c0047657444616d616765525043040601f9ffffff020000c03f0300040600427265616368050000803f"
         "000000c00000404006000000008104353f000000008104353f"},
        {Spawn{1002, "Gadgets/Flash Bang", {1, 2, 3}, {0, 1, 0, 0}, true},
         "0108ea0300001200476164676574732f466c6173682042616e670000803f0000004000004040000000000000803f0000"
         "00000000000001"},
        {Destroy{0x01020304},
         "010904030201"},
        {sync,
         "010ae903000040e20100000080400000a0400000c0400000000000000000000000000000803f03050073706565640200"
         "002040060063726f7563680301050073746174650102000000"},
        {Custom{9, EventTarget::MasterClient, {1, 2, 3, 255}},
         "010b09020400010203ff"},
        {RequestViewIds{},
         "010c"},
        {Welcome{},
         "0140"},
        {Rejected{DisconnectCause::ProtocolMismatch, "wire version 9"},
         "0141050e00776972652076657273696f6e2039"},
        {JoinedRoom{"2481", 2, 1, 4, true, {{"roomIndex", int32_t{3}}}, {{1, "Ana"}, {-2, "Bo"}}, 2000, 1000},
         "01420400323438310200000001000000040101000900726f6f6d496e646578010300000002010000000300416e61feff"
         "ffff0200426fd0070000e8030000"},
        {JoinFailed{JoinOp::Create, 32751, "taken"},
         "014300ef7f050074616b656e"},
        {PlayerEntered{{3, "Cy"}},
         "01440300000002004379"},
        {PlayerLeft{-3},
         "0145fdffffff"},
        {MasterChanged{2},
         "014602000000"},
        {RoomStateChanged{1, false, {{"map", std::string("Plane")}}},
         "01470100000000010003006d6170040500506c616e65"},
        {RpcEvent{-2, Rpc{12, "BagTaken", RpcTarget::AllBufferedViaServer, {}}},
         "0148feffffff0c000000080042616754616b656e0500"},
        {SpawnEvent{0, 1, Spawn{1003, "Spawnables/Shotgun", {0.5f, 0, -1}, {0, 0, 0, 1}, false}},
         "01490000000001000000eb0300001200537061776e61626c65732f53686f7467756e0000003f00000000000080bf0000"
         "000000000000000000000000803f00"},
        {DestroyEvent{1, 1003},
         "014a01000000eb030000"},
        {SyncEvent{2, Sync{7, 8, {}, {0, 0, 0, 1}, {{"stance", std::string("prone")}}}},
         "014b0200000007000000080000000000000000000000000000000000000000000000000000000000803f010600737461"
         "6e636504050070726f6e65"},
        {CustomEvent{2, 9, {0xAB, 0xCD}},
         "014c02000000090200abcd"},
        {ViewIds{3000, 1000},
         "014db80b0000e8030000"},
    };
    std::set<std::size_t> kinds;
    for (const auto& [message, hex] : rows) {
        kinds.insert(message.index());
        const std::vector<uint8_t> golden = FromHex(hex);
        EXPECT_EQ(Encode(message), golden) << TypeName(TypeOf(message));
        DecodeResult d = Decode(golden);
        ASSERT_TRUE(d.ok) << TypeName(TypeOf(message)) << ": " << d.error;
        EXPECT_EQ(d.message, message) << TypeName(TypeOf(message));
    }
    // Some kinds have more than one row, such as CreateRoom, so the distinct variant indices are
    // counted, not the rows. A kind without any row fails here.
    EXPECT_EQ(kinds.size(), std::variant_size_v<Message>);
}

TEST(Codec, LayoutIsVersionedAndLittleEndian) {
    std::vector<uint8_t> bytes = Encode(Destroy{0x01020304});
    EXPECT_EQ(bytes, (std::vector<uint8_t>{kWireVersion, static_cast<uint8_t>(MsgType::Destroy), 4, 3, 2, 1}));
    // The writer alone, without a message around it: 1.0f has the bits 0x3F800000 and goes out as
    // 00 00 80 3F; -2 in 16 bits is 0xFFFE and goes out as FE FF.
    WireWriter w;
    w.F32(1.0f);
    w.I16(-2);
    EXPECT_EQ(w.bytes(), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF}));
}

TEST(Codec, EveryTruncationOfEveryMessageIsRejected) {
    for (const Message& m : SampleMessages()) {
        std::vector<uint8_t> bytes = Encode(m);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            // The span ends early, but the rest of the message still lies behind it in memory. A
            // reader that ignored the length would find good bytes there and succeed, and the
            // check on ok would catch that.
            DecodeResult d = Decode(std::span(bytes.data(), n));
            EXPECT_FALSE(d.ok) << TypeName(TypeOf(m)) << " cut to " << n << " bytes";
            EXPECT_FALSE(d.error.empty());
        }
    }
}

TEST(Codec, MalformedInputsAreRejectedWithAReason) {
    const uint32_t nan = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    const uint32_t inf = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    auto u32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    auto text = [](const std::string& s) {
        std::vector<uint8_t> b{uint8_t(s.size()), uint8_t(s.size() >> 8)};
        b.insert(b.end(), s.begin(), s.end());
        return b;
    };
    // Rpc body: view id, method, target, argument count, arguments.
    auto rpc = [&](const std::string& method, uint8_t target, std::vector<uint8_t> argBytes) {
        // The caller supplies everything after the target, starting with the argument count, so
        // count and contents can break the rules: {1, 7} announces one argument of kind 7 and then
        // stops.
        return Cat(Cat(Cat(Header(MsgType::Rpc), u32(5)), text(method)), Cat({target}, argBytes));
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reasonPart;
    };
    // A case has to be valid up to the spot under test, or an earlier check answers with another
    // reason. "boolean of 2" therefore carries a proper room name and the player limit 4 before
    // the bad flag. Type 40 falls between the client's kinds, which end at 0x0c, and the server's,
    // which start at 0x40. The two bad paths go through Encode, so it is Decode that refuses them.
    const Case cases[] = {
        {"empty input", {}, "header"},
        {"another wire version", {uint8_t(kWireVersion + 1), 1}, "wire version"},
        {"unknown type", {kWireVersion, 200}, "unknown message type"},
        {"type gap between ranges", {kWireVersion, 40}, "unknown message type"},
        {"trailing byte", Cat(Encode(Destroy{7}), {0}), "trailing"},
        {"text longer than input", Cat(Header(MsgType::JoinRoom), {10, 0, 'a'}), "truncated"},
        {"text over its limit", Cat(Header(MsgType::JoinRoom), text(std::string(kMaxNameBytes + 1, 'r'))), "limit"},
        {"boolean of 2", Cat(Cat(Header(MsgType::CreateRoom), text("r")), {4, 2, 0, 0}), "boolean"},
        {"NaN position", Cat(Cat(Cat(Header(MsgType::Sync), u32(1001)), u32(0)), u32(nan)), "non-finite"},
        {"infinite float argument", rpc("M", 0, Cat({1, 2}, u32(inf))), "non-finite"},
        {"unknown call target", rpc("M", 6, {0}), "target"},
        {"too many arguments", rpc("M", 0, {uint8_t(kMaxArgs + 1)}), "arguments"},
        {"unknown value kind", rpc("M", 0, {1, 7}), "kind"},
        {"empty argument", rpc("M", 0, {1, 0}), "empty value"},
        {"method with a space", rpc("Get Damage", 0, {0}), "method"},
        {"empty method", rpc("", 0, {0}), "method"},
        {"path climbing out", Encode(Spawn{1000, "../etc/passwd", {}, {}, false}), "path"},
        {"absolute path", Encode(Spawn{1000, "/Gadgets/Grenade", {}, {}, false}), "path"},
        {"too many properties", Cat(Cat(Header(MsgType::SetRoomState), {0, 1}), {uint8_t(kMaxProperties + 1), 0}),
         "properties"},
        {"duplicate property", Cat(Cat(Header(MsgType::SetRoomState), {0, 1, 2, 0}),
                                   Cat(Cat(Cat(text("k"), {1, 1, 0, 0, 0}), text("k")), {1, 2, 0, 0, 0})),
         "duplicate"},
        {"custom event target", Cat(Header(MsgType::Custom), {1, 9, 0, 0}), "target"},
        {"unknown cause", Cat(Header(MsgType::Rejected), Cat({99}, text("x"))), "cause"},
        {"oversize message", std::vector<uint8_t>(kMaxMessageBytes + 1, kWireVersion), "limit"},
    };
    for (const Case& c : cases) {
        DecodeResult d = Decode(c.bytes);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_NE(d.error.find(c.reasonPart), std::string::npos) << c.what << ": got \"" << d.error << "\"";
    }
}

TEST(Codec, ReaderLatchesTheFirstFailureAndStaysInBounds) {
    const uint8_t bytes[] = {1, 2, 3};
    WireReader r(bytes);
    // Takes bytes 1 and 2 and leaves one byte at offset 2, which is where the four-byte read then
    // fails.
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);  // needs four, has one
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.U8(), 0);  // still failed, still zero, and the error names the first problem
    EXPECT_NE(r.error().find("offset 2"), std::string::npos) << r.error();
    // Byte 3 was never read, yet a failed reader reports nothing left, so a loop that runs while
    // bytes remain comes to an end.
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Codec, AKeptMessageTakesTheNextOfItsKindWithNothingOfItsOwnLeft) {
    // Each pair is decoded into one result: the second, shorter or of other value kinds, must come out
    // exactly, with none of the first one's texts, arguments, parameters or payload showing through.
    const std::string longText(40, 'x');
    // "stance" is a text at index 1 here and an integer at index 0 in `few`, so the first slot
    // changes both name and value kind and the other two have to go.
    const Sync many{1001, 5, {1, 2, 3}, {0, 0, 0, 1}, {{"speed", 2.5f}, {"stance", longText}, {"crouch", true}}};
    const Sync few{1002, 6, {}, {0, 0, 0, 1}, {{"stance", int32_t{3}}}};
    const Rpc wide{12, "GetDamageRPCWithALongName", RpcTarget::OthersBuffered, {longText, 1.5f, Vec3{1, 2, 3}}};
    const Rpc narrow{13, "Go", RpcTarget::All, {int32_t{4}}};
    const Spawn far{1003, "Spawnables/EnemySubPrefabs/Shotgun", {1, 2, 3}, {0, 1, 0, 0}, true};
    const Spawn near{1004, "Obj", {}, {}, false};
    const std::pair<Message, Message> pairs[] = {
        {wide, narrow},
        {RpcEvent{2, wide}, RpcEvent{3, narrow}},
        {RpcEvent{2, narrow}, RpcEvent{3, Rpc{14, "Stop", RpcTarget::Others, {}}}},
        {far, near},
        {SpawnEvent{0, 1, far}, SpawnEvent{2, 2, near}},
        {many, few},
        {SyncEvent{2, many}, SyncEvent{3, few}},
        {Custom{9, EventTarget::All, std::vector<uint8_t>(64, 0xAB)}, Custom{1, EventTarget::Others, {7}}},
        {CustomEvent{2, 9, std::vector<uint8_t>(64, 0xAB)}, CustomEvent{3, 1, {}}},
        // Kinds that are not kept still decode over the previous one when it is of their kind.
        {JoinedRoom{"2481", 2, 1, 4, true, {{"map", longText}, {"night", true}}, {{1, "Ana"}, {2, "Bo"}}, 2000, 1000},
         JoinedRoom{"7", 1, 1, 2, false, {{"fog", 0.5f}}, {{1, "Cy"}}, 3000, 1000}},
        {CreateRoom{longText, 4, true, {{"map", longText}}}, CreateRoom{"", 2, false, {}}},
        {Hello{longText, "eu", "1.11", longText}, Hello{"a", "us", "1", "b"}},
    };
    // Without a break, the second message meets the first still in the variant. With a Welcome in
    // between the variant holds another kind, so whatever was kept of the first must be
    // overwritten just as completely when its kind returns.
    for (bool otherKindBetween : {false, true})
        for (const auto& [first, second] : pairs) {
            DecodeResult reused;
            ASSERT_TRUE(Decode(Encode(first), reused)) << reused.error;
            if (otherKindBetween) {
                ASSERT_TRUE(Decode(Encode(Welcome{}), reused));  // the first is put aside
            }
            ASSERT_TRUE(Decode(Encode(second), reused)) << reused.error;
            EXPECT_EQ(reused.message, second) << TypeName(TypeOf(second)) << (otherKindBetween ? " after another kind" : "");
        }
}
