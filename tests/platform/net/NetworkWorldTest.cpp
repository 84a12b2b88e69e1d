// Worlds side by side on the loopback hub: spawning by resource path, reflected remote calls,
// held calls for views that are not there yet, sync of poses, and offline play.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/core/Reflect.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/net/TransformSync.h"
#include "support/LoopbackRoom.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::net;
using nlohmann::json;

namespace {

/// A gadget that records the remote calls it runs and whether it was its peer's at creation.
class Gadget : public Component {
public:
    std::vector<std::string> calls;
    // Taken once in Awake and never updated, so it shows what the view answered at that moment and
    // not later.
    bool mineAtAwake = false;
    // Stays -1 until HitRPC has run; ArmRPC does not touch it.
    int32_t lastSender = -1;
    void Awake() override {
        auto* view = gameObject().GetComponent<NetworkView>();
        mineAtAwake = view && view->IsMine();
    }
    void HitRPC(float damage) {
        // The number is printed in its shortest form, so 2.5f gives "Hit 2.5" and 1.0f gives "Hit
        // 1". The expected strings below rely on that.
        calls.push_back(fmt::format("Hit {}", damage));
        if (auto* rooms = world().GetService<RoomService>()) lastSender = rooms->RpcSender();
    }
    void ArmRPC() { calls.push_back("Arm"); }
    void NotRemote() { calls.push_back("NotRemote"); }
    static void Reflect(TypeInfo<Gadget>& t) {
        t.rpc("HitRPC", &Gadget::HitRPC);
        t.rpc("ArmRPC", &Gadget::ArmRPC);
        // Registered as invokable but not as a remote call, which makes it the counterexample:
        // reflection knows the method, yet the network must not run it.
        t.invokable("NotRemote", &Gadget::NotRemote);
    }
};

// The gadget comes before its view on purpose: its Awake must already see the right owner.
const char* kGrenade = R"({"name": "Grenade", "components": [
    {"type": "Gadget"}, {"type": "NetworkView"}, {"type": "TransformSync", "send_rate": 20}]})";
// The view id is fixed in the map, so every peer that loads it has its Bag under id 5 and calls
// can be matched without a spawn message.
const char* kMap = R"({"objects": [
    {"name": "Bag", "components": [{"type": "NetworkView", "view_id": 5}, {"type": "Gadget"}]}]})";

// One peer with a complete world of its own. Types and the prefab file are set up before the room
// service is used, because a spawn looks up "Gadgets/Grenade" in this peer's own resources.
struct NetPeer {
    test::TestWorld tw;
    RoomService* rooms = nullptr;
    NetPeer(LoopbackNetwork& net, const std::string& name) {
        RegisterNetTypes(tw.types());
        tw.Register<Gadget>();
        tw.WriteData("resources/Gadgets/Grenade.json", json::parse(kGrenade));
        rooms = &tw->AddService<RoomService>(tw.world(), RoomClient::CreateLoopback(net));
        rooms->client().Connect({"app", "eu", "1.11", name, ""});
    }
    // Takes a ready-made client and does not call Connect; the offline test expects such a client
    // to be connected from the start.
    explicit NetPeer(std::unique_ptr<RoomClient> client) {
        RegisterNetTypes(tw.types());
        tw.Register<Gadget>();
        tw.WriteData("resources/Gadgets/Grenade.json", json::parse(kGrenade));
        rooms = &tw->AddService<RoomService>(tw.world(), std::move(client));
    }
    RoomClient& client() { return rooms->client(); }
    GameObject* Find(const char* name) { return tw->Find(name); }
};

struct Session : test::LoopbackRoom<NetPeer> {
    Session() : LoopbackRoom(3, {15, 5, 0.1, 0.1}) {}

    // Returns a reference that stays valid when more peers join, because the vector holds
    // pointers. Join order matters to the tests: the first peer is expected to be actor 1.
    NetPeer& Join(const std::string& name) {
        peers.push_back(std::make_unique<NetPeer>(net, name));
        NetPeer& p = *peers.back();
        EnterRoom(p.client(), name, 10);
        return p;
    }
};

// Accepts null, so the waiting conditions can ask for a gadget before its object has appeared.
Gadget* GadgetOf(GameObject* go) { return go ? go->GetComponent<Gadget>() : nullptr; }

} // namespace

TEST(NetworkWorld, SpawnedObjectsCallsAndPosesReachEveryWorldIncludingLateJoiners) {
    Session s;
    NetPeer& a = s.Join("a");
    NetPeer& b = s.Join("b");
    GameObject* mine = a.rooms->Spawn("Gadgets/Grenade", {1, 2, 3}, Quat::Identity());
    ASSERT_NE(mine, nullptr);
    auto* view = mine->GetComponent<NetworkView>();
    EXPECT_GE(view->viewId(), kFirstSpawnedViewId);
    EXPECT_TRUE(GadgetOf(mine)->mineAtAwake);
    // AllBuffered has three effects that are checked in turn: it runs here at once, reaches b over
    // the hub, and is kept for c, who joins later.
    view->RPC("HitRPC", RpcTarget::AllBuffered, 2.5f);
    EXPECT_EQ(GadgetOf(mine)->calls, std::vector<std::string>{"Hit 2.5"});  // the sender's copy ran at once

    // Waits for the call as well as the object, since the copy may exist before the call has run
    // on it.
    ASSERT_TRUE(s.RunUntil([&] { return GadgetOf(b.Find("Grenade")) && !GadgetOf(b.Find("Grenade"))->calls.empty(); }));
    GameObject* copy = b.Find("Grenade");
    auto* copyView = copy->GetComponent<NetworkView>();
    EXPECT_EQ(copyView->viewId(), view->viewId());
    EXPECT_EQ(copyView->ownerActor(), 1);
    EXPECT_FALSE(copyView->IsMine());
    EXPECT_FALSE(GadgetOf(copy)->mineAtAwake);
    EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(GadgetOf(copy)->calls, std::vector<std::string>{"Hit 2.5"});
    EXPECT_EQ(GadgetOf(copy)->lastSender, 1);

    // The owner moves it; the copy follows, smoothly, a little behind.
    mine->transform().SetPosition({10, 2, 3});
    s.Run(30);
    // Once the owner stands still, the delayed copy must catch up completely rather than stop
    // short of the target.
    EXPECT_NEAR(copy->transform().position().x, 10.0f, 1e-3f);

    NetPeer& c = s.Join("c");
    ASSERT_TRUE(s.RunUntil([&] { return GadgetOf(c.Find("Grenade")) != nullptr; }));
    // The object may appear before its buffered call does. The extra steps let the call arrive,
    // and the comparison then also shows that it ran exactly once.
    s.Run(5);
    EXPECT_EQ(GadgetOf(c.Find("Grenade"))->calls, std::vector<std::string>{"Hit 2.5"});

    EXPECT_TRUE(a.rooms->Destroy(*mine));
    EXPECT_FALSE(b.rooms->Destroy(*copy));  // not b's
    // The owner's own object is part of the wait, so the test does not demand that it vanish
    // inside the Destroy call.
    ASSERT_TRUE(s.RunUntil([&] { return !b.Find("Grenade") && !c.Find("Grenade") && !a.Find("Grenade"); }));
}

TEST(NetworkWorld, OnlyDeclaredRemoteCallsWithFittingArgumentsRun) {
    Session s;
    NetPeer& a = s.Join("a");
    NetPeer& b = s.Join("b");
    GameObject* mine = a.rooms->Spawn("Gadgets/Grenade", {}, Quat::Identity());
    ASSERT_TRUE(s.RunUntil([&] { return b.Find("Grenade") != nullptr; }));
    // Starts capturing after the spawn, so warnings from joining and spawning do not count.
    test::LogCapture warnings;
    auto* view = mine->GetComponent<NetworkView>();
    struct Case {
        const char* method;
        ValueList args;
        const char* why;
    };
    const Case refused[] = {
        {"NotRemote", {}, "declares the remote call"},  // invokable, but not remote
        {"Destroy", {}, "declares the remote call"},
        {"HitRPC", {int32_t{3}}, "HitRPC"},            // an int where a float is declared
        {"HitRPC", {}, "HitRPC"},                       // too few
        {"ArmRPC", {true}, "ArmRPC"},                   // too many
    };
    // Sent to All, so each bad call is tried twice: on the sender's own copy and, after the trip
    // through the hub, on b's.
    for (const Case& k : refused) view->RPC(k.method, RpcTarget::All, k.args);
    s.Run(20);
    EXPECT_TRUE(GadgetOf(mine)->calls.empty());
    EXPECT_TRUE(GadgetOf(b.Find("Grenade"))->calls.empty());
    // At least two, not exactly two, because cases share their search text: both HitRPC cases, for
    // example, add to the same count.
    for (const Case& k : refused) EXPECT_GE(warnings.Count(k.why), 2) << k.method;  // refused here and there
}

TEST(NetworkWorld, CallsForASceneViewWaitUntilTheMapIsLoadedAndLeavingDropsThem) {
    Session s;
    NetPeer& a = s.Join("a");
    ASSERT_TRUE(a.tw.LoadScene(json::parse(kMap), "Map").ok());
    s.Run(2);
    a.Find("Bag")->GetComponent<NetworkView>()->RPC("ArmRPC", RpcTarget::AllBuffered);
    // The two buffered targets differ for a itself, but both have to reach a later joiner, so b
    // ends up with two held calls.
    a.Find("Bag")->GetComponent<NetworkView>()->RPC("HitRPC", RpcTarget::OthersBuffered, 1.0f);
    NetPeer& b = s.Join("b");
    // b is in the room but has not loaded the map, so nothing there carries view id 5 yet.
    ASSERT_TRUE(s.RunUntil([&] { return b.rooms->HeldCallCount() == 2; }));
    ASSERT_TRUE(b.tw.LoadScene(json::parse(kMap), "Map").ok());
    s.Run(2);
    // The held calls run in the order they were sent once the Bag registers its view.
    EXPECT_EQ(GadgetOf(b.Find("Bag"))->calls, (std::vector<std::string>{"Arm", "Hit 1"}));
    EXPECT_EQ(b.rooms->HeldCallCount(), 0u);

    // A peer that leaves before its map ever loads drops what waited, with a warning.
    NetPeer& c = s.Join("c");
    // The room still keeps both calls after b has received them, so c gets the same two.
    ASSERT_TRUE(s.RunUntil([&] { return c.rooms->HeldCallCount() == 2; }));
    test::LogCapture warnings;
    c.client().LeaveRoom();
    s.Run(2);
    EXPECT_EQ(c.rooms->HeldCallCount(), 0u);
    // One warning covers both dropped calls and states their number.
    EXPECT_EQ(warnings.Count("dropped 2 calls"), 1);
}

TEST(NetworkWorld, OfflineTheWorldIsItsOwnMasterAndEverythingRunsLocally) {
    NetPeer solo(RoomClient::CreateOffline());
    EXPECT_TRUE(solo.client().IsConnected());
    solo.client().JoinRandomRoom();
    // Joining completes during a step even offline, so InRoom is checked only after stepping.
    solo.tw.Step(2);
    ASSERT_TRUE(solo.client().InRoom());
    EXPECT_TRUE(solo.client().IsMasterClient());
    GameObject* go = solo.rooms->SpawnSceneObject("Gadgets/Grenade", {}, Quat::Identity());
    ASSERT_NE(go, nullptr);
    auto* view = go->GetComponent<NetworkView>();
    EXPECT_TRUE(view->IsMine());
    view->RPC("HitRPC", RpcTarget::All, 1.0f);
    view->RPC("HitRPC", RpcTarget::MasterClient, 2.0f);
    view->RPC("HitRPC", RpcTarget::Others, 3.0f);
    view->RPC("ArmRPC", RpcTarget::AllBufferedViaServer);
    // Before the next step only the call to All has run. The calls to the master client and via
    // the server wait, although this peer is the receiver of both.
    EXPECT_EQ(GadgetOf(go)->calls, std::vector<std::string>{"Hit 1"});
    solo.tw.Step(2);
    // The waiting calls run in the order they were sent. "Hit 3" never appears, because offline
    // there are no others to receive it.
    EXPECT_EQ(GadgetOf(go)->calls, (std::vector<std::string>{"Hit 1", "Hit 2", "Arm"}));
    EXPECT_TRUE(solo.rooms->Destroy(*go));
    solo.tw.Step(1);
    EXPECT_EQ(solo.Find("Grenade"), nullptr);
}
