/*
 * Tests three building blocks of networked objects without a world or a connection. The registry
 * passes calls to views by id and holds those whose view is not registered yet; the snapshot
 * buffer turns received poses into a smooth, delayed one; the sync rate decides on which frames to
 * send. Times are plain numbers passed in by the tests, so each result can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/net/SnapshotBuffer.h"
#include "platform/net/ViewRegistry.h"

using namespace kestrel;
using namespace kestrel::net;

namespace {

/// Accepts "OkRPC" with one int, refuses everything else, and remembers what ran.
struct FakeView : ViewTarget {
    std::vector<int32_t> ran;
    // An empty string means the call ran. Otherwise the text is the reason for the refusal, which
    // the tests expect to find in the registry's warning.
    std::string InvokeRpc(const RpcEvent& e) override {
        if (e.call.method != "OkRPC") return "not declared";
        if (e.call.args.size() != 1 || !std::holds_alternative<int32_t>(e.call.args[0])) return "wrong arguments";
        ran.push_back(std::get<int32_t>(e.call.args[0]));
        return {};
    }
};

RpcEvent Call(uint32_t view, int32_t n, const char* method = "OkRPC") {
    return RpcEvent{2, Rpc{view, method, RpcTarget::AllBuffered, {n}}};
}

// Collects warnings for as long as it lives. The observer holds `this`, so the object must stay
// where it was built and unregister itself before it goes.
struct Warnings {
    Warnings() {
        id = log::AddObserver([this](log::Level l, std::string_view m) {
            if (l == log::Level::Warning) lines.emplace_back(m);
        });
    }
    ~Warnings() { log::RemoveObserver(id); }
    int id;
    std::vector<std::string> lines;
};

} // namespace

TEST(ViewRegistry, CallsForAViewThatIsNotThereYetRunInOrderWhenItAppears) {
    ViewRegistry reg;
    FakeView scene, spawned;
    reg.Register(5, &scene);
    reg.Deliver(Call(1500, 1));
    reg.Deliver(Call(5, 10));
    reg.Deliver(Call(1500, 2));
    reg.Deliver(Call(1600, 99));
    EXPECT_EQ(scene.ran, std::vector<int32_t>{10});
    // Two calls for 1500 and one for 1600 are waiting; the one for view 5 ran at once. Registering
    // 1500 releases its two and leaves the third.
    EXPECT_EQ(reg.HeldCount(), 3u);
    reg.Register(1500, &spawned);
    EXPECT_EQ(spawned.ran, (std::vector<int32_t>{1, 2}));
    reg.Forget(1600);  // destroyed before it ever appeared here
    EXPECT_EQ(reg.HeldCount(), 0u);
}

TEST(ViewRegistry, HeldCallsAreBoundedAndDroppedWithAWarningOnLeaving) {
    Warnings w;
    // With room for three, calls 3 and 4 push out 0 and 1, and each loss is logged, which makes
    // the two warnings.
    ViewRegistry reg(3);
    for (int i = 0; i < 5; ++i) reg.Deliver(Call(2000, i));
    EXPECT_EQ(reg.HeldCount(), 3u);
    EXPECT_EQ(w.lines.size(), 2u);
    FakeView v;
    reg.Register(2000, &v);
    EXPECT_EQ(v.ran, (std::vector<int32_t>{2, 3, 4}));  // the oldest went first
    reg.Deliver(Call(3000, 7));
    reg.DropHeld("left the room");
    EXPECT_EQ(reg.HeldCount(), 0u);
    // DropHeld adds a single warning to the two from the overflow.
    ASSERT_EQ(w.lines.size(), 3u);
    EXPECT_NE(w.lines.back().find("left the room"), std::string::npos);
}

TEST(ViewRegistry, RefusedCallsAreLoggedAndDoNotStopTheOthers) {
    Warnings w;
    ViewRegistry reg;
    FakeView v;
    reg.Register(9, &v);
    reg.Deliver(Call(9, 1, "Destroy"));
    reg.Deliver(RpcEvent{3, Rpc{9, "OkRPC", RpcTarget::All, {1.5f}}});
    reg.Deliver(Call(9, 2));
    EXPECT_EQ(v.ran, std::vector<int32_t>{2});
    ASSERT_EQ(w.lines.size(), 2u);
    EXPECT_NE(w.lines[0].find("not declared"), std::string::npos);
    EXPECT_NE(w.lines[1].find("wrong arguments"), std::string::npos);
}

TEST(SnapshotBuffer, InterpolatesBehindTheNewestSnapshotAndHoldsWhenTheStreamStops) {
    // Shows poses 100 ms late, so that a newer snapshot is usually there to interpolate towards.
    SnapshotBuffer buf(100);
    auto snap = [](uint32_t t, float x, float speed, bool crouch) {
        return Sync{1000, t, {x, 0, 0}, Quat::Euler(0, x, 0), {{"speed", speed}, {"crouch", crouch}}};
    };
    SyncSample s;
    EXPECT_FALSE(buf.Sample(0, s));
    // Sender clock runs 5000 ms ahead; arrival 20 ms after sending; the later one arrives first.
    buf.Push(snap(5100, 10, 2.0f, true), 120);
    buf.Push(snap(5000, 0, 0.0f, false), 20);
    buf.Push(snap(5000, 0, 0.0f, false), 30);  // a repeat changes nothing
    EXPECT_EQ(buf.size(), 2u);
    // Sender time minus arrival time is 5000 - 20 = 4980, so local time 170 shows 170 + 4980 - 100
    // = 5050.
    ASSERT_TRUE(buf.Sample(170, s));  // shows sender time 5050: halfway
    EXPECT_NEAR(s.position.x, 5.0f, 1e-4f);
    EXPECT_LT(Quat::Angle(s.rotation, Quat::Euler(0, 5, 0)), 0.01f);
    // Numbers are blended like the position: halfway between 0 and 2 is 1.
    EXPECT_EQ(s.params[0].value, Value{1.0f});
    EXPECT_EQ(s.params[1].value, Value{false});  // switches only at the newer snapshot
    // Far past the newest snapshot the pose stays at x = 10 and is not carried on beyond it.
    ASSERT_TRUE(buf.Sample(5000, s));
    EXPECT_NEAR(s.position.x, 10.0f, 1e-4f);
    EXPECT_EQ(s.params[1].value, Value{true});
    ASSERT_TRUE(buf.Sample(0, s));  // before the first: the first
    EXPECT_NEAR(s.position.x, 0.0f, 1e-4f);
}

TEST(SyncRate, KeepsItsAverageRateOnFramesThatMissTheSchedule) {
    SyncRate rate(10.0f);
    int sent = 0;
    for (uint64_t t = 0; t < 1000; t += 16) sent += rate.Due(t);
    // Sends fall on the first frame at or after each multiple of 100 ms: 0, 112, 208, 304 and so
    // on up to 912, ten in all. Counting 100 ms from the last actual send would drift to 0, 112,
    // 224, 336 and give nine.
    EXPECT_EQ(sent, 10);
}
