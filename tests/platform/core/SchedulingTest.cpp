/*
 * Checks delayed calls, routines and the fixed-step clock by running a TestWorld for an exact
 * number of frames and reading what components logged. Recorder reports calls through the shared
 * journal, and Sequencer keeps a log of its own for each point its routines reach. The expected
 * counts rest on frames of 0.02 s, so 0.1 s is five frames. Delayed calls and plain waits follow
 * scaled time, which stops at a time scale of zero, while frames and realtime waits go on.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

#include "TestComponents.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Its routines log before and after each kind of wait, so the log shows how far a routine has
// come.
class Sequencer : public Component {
public:
    std::vector<std::string> log;
    bool gate = false;
    // Passes through a timed wait, a fixed step, a predicate and a child routine in turn. The
    // lines "gate" and "child" can come in the same frame, since the child runs at once up to its
    // own first wait.
    Routine Run() {
        log.push_back("begin");
        co_await Wait(0.5f);
        log.push_back("after-wait@" + std::to_string(world().time().frameCount()));
        co_await NextFixedStep();
        log.push_back("fixed");
        // The predicate reads the gate through this, so the routine must not be resumed once its
        // component is gone.
        co_await Until([this] { return gate; });
        log.push_back("gate");
        co_await Child();
        log.push_back("end");
    }
    Routine Child() {
        log.push_back("child");
        co_await NextFrame();
        log.push_back("child-done");
    }
    Routine Realtime() {
        co_await WaitRealtime(0.1f);
        log.push_back("realtime");
    }
    // Has no end of its own: it stops by request, or when its owner is deactivated or destroyed.
    Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame();
        }
    }
    // Declaring the method lets StartRoutine find it by the string "Forever"; the other routines
    // can only be started from a Routine object.
    static void Reflect(TypeInfo<Sequencer>& t) { t.invokable("Forever", &Sequencer::Forever); }
};

struct Scheduling : ::testing::Test {
    TestWorld tw;
    GameObject* go;
    Recorder* rec;
    // The journal is cleared again at the end so that the Recorder's own lifecycle lines do not
    // get into a test's counts.
    Scheduling() {
        RegisterTestTypes(tw.types());
        tw.Register<Sequencer>();
        CurrentJournal().lines.clear();
        go = tw->CreateGameObject("A");
        rec = go->AddComponent<Recorder>();
        CurrentJournal().lines.clear();
    }
    // Counts lines that start with s, so "r.Ping" matches "r.Ping@4" whatever the frame, and the
    // label keeps other recorders out.
    int Count(const std::string& s) {
        auto& l = CurrentJournal().lines;
        return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(s, 0) == 0; }));
    }
};

} // namespace

TEST_F(Scheduling, InvokeFiresOnceAfterItsDelayAndRepeatingKeepsGoing) {
    rec->Invoke("Ping", 0.1f);
    EXPECT_TRUE(rec->IsInvoking("Ping"));
    // Four frames reach 0.08 s, still short of the delay; the fifth reaches 0.1 s.
    tw.Step(4);
    EXPECT_EQ(Count("r.Ping"), 0);
    tw.Step(1);
    EXPECT_EQ(Count("r.Ping"), 1);
    EXPECT_FALSE(rec->IsInvoking("Ping"));

    rec->InvokeRepeating("Ping", 0.0f, 0.1f);
    tw.RunFor(1.0f);
    // Due at 0.1 s (now), 0.2 s, ... 1.1 s: both ends of the second count.
    EXPECT_EQ(Count("r.Ping"), 1 + 11);
    rec->CancelInvoke("Ping");
    tw.RunFor(1.0f);
    EXPECT_EQ(Count("r.Ping"), 12);
}

TEST_F(Scheduling, InvokesPauseWithTimeScaleSurviveDisableAndDieWithTheComponent) {
    rec->Invoke("Ping", 0.1f);
    // Scaled time stands still during this second of frames, so the call keeps its full 0.1 s to
    // wait.
    tw->time().SetTimeScale(0.0f);
    tw.RunFor(1.0f);
    EXPECT_EQ(Count("r.Ping"), 0);
    tw->time().SetTimeScale(1.0f);
    rec->SetEnabled(false);
    tw.RunFor(0.2f);
    EXPECT_EQ(Count("r.Ping"), 1) << "delayed calls keep running while disabled";

    // Both calls are still pending when the component is destroyed, and neither may reach the one
    // that follows.
    rec->Invoke("Ping", 0.1f);
    rec->InvokeRepeating("Ping", 0.05f, 0.05f);
    tw->Destroy(rec);
    tw.Step();
    // The next component takes the gone one's slot and memory: only its own calls may run on it.
    auto* next = go->AddComponent<Recorder>();
    next->label = "n";
    EXPECT_FALSE(next->IsInvoking());
    next->Invoke("Ping", 0.1f);
    tw.RunFor(0.5f);
    EXPECT_EQ(Count("r.Ping"), 1);
    EXPECT_EQ(Count("n.Ping"), 1);
    EXPECT_FALSE(next->IsInvoking());
}

TEST_F(Scheduling, DelayedCallsNearAndBeyondTheWheelFireOnTimeOverManyTurns) {
    // 150 s is more than two turns of the 64 s wheel: buckets drain and refill many times, and calls
    // due more than 64 s ahead wait outside it until the clock comes near.
    auto* far = tw->CreateGameObject("B")->AddComponent<Recorder>();
    far->label = "b";
    auto* slow = tw->CreateGameObject("C")->AddComponent<Recorder>();
    slow->label = "c";
    far->Invoke("Ping", 100.0f);
    rec->InvokeRepeating("Ping", 0.5f, 0.5f);
    slow->InvokeRepeating("Ping", 1.0f, 70.0f);
    // This call never comes due but stays pending, which is why far is still invoking at the end
    // of the test.
    far->Invoke("Ping", std::numeric_limits<float>::infinity()); // never
    // 7500 frames of 0.02 s make 150 s.
    tw.Step(7500);

    std::vector<std::string> farAndSlow;
    for (const auto& l : CurrentJournal().lines)
        if (l.rfind("b.Ping", 0) == 0 || l.rfind("c.Ping", 0) == 0) farAndSlow.push_back(l);
    // Frame n (from 1) reads frameCount n - 1; 0.02 s frames reach 1 s, 71 s, 100 s and 141 s exactly.
    EXPECT_EQ(farAndSlow, (std::vector<std::string>{"c.Ping@49", "c.Ping@3549", "b.Ping@4999", "c.Ping@7049"}));
    // One call every 0.5 s over 150 s gives 300, the last of them due on the final frame.
    EXPECT_EQ(Count("r.Ping"), 300);
    auto& lines = CurrentJournal().lines;
    // Both calls are due at 100 s. The one on far was made first but had to wait outside the
    // wheel, and it must not lose its place for that.
    auto at100 = std::find(lines.begin(), lines.end(), "b.Ping@4999");
    ASSERT_NE(at100, lines.end());
    EXPECT_EQ(*(at100 + 1), "r.Ping@4999") << "calls due together run in the order they were made";
    EXPECT_TRUE(rec->IsInvoking("Ping"));
    EXPECT_TRUE(slow->IsInvoking("Ping"));
    EXPECT_TRUE(far->IsInvoking());
}

TEST_F(Scheduling, UndeclaredOrMismatchedCallsWarnAndDoNothing) {
    LogCapture logs;
    rec->Invoke("Explode", 0.1f);
    EXPECT_FALSE(rec->CallMethod("Explode"));
    // Say takes a string and an integer. This call lacks the second argument, and the next has a
    // number where the string belongs.
    EXPECT_FALSE(rec->CallMethod("Say", {Value(std::string("hi"))}));
    EXPECT_FALSE(rec->CallMethod("Say", {Value(1.0f), Value(int32_t(2))}));
    // Invoke and CallMethod each warn once about the unknown name.
    EXPECT_EQ(logs.Count("Explode"), 2);
    EXPECT_EQ(logs.Count("Say"), 2);
    EXPECT_TRUE(rec->CallMethod("Say", {Value(std::string("hi")), Value(int32_t(2))}));
    EXPECT_EQ(CurrentJournal().lines.back(), "r.Say:hi:2");
    tw.RunFor(0.3f);
    EXPECT_FALSE(rec->IsInvoking());
}

TEST_F(Scheduling, RoutinesWaitOnTimeStepsPredicatesAndChildren) {
    auto* s = go->AddComponent<Sequencer>();
    s->StartRoutine(s->Run());
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin"})) << "runs synchronously up to its first wait";
    // 0.48 s is 24 frames, one short of the 0.5 s wait; the step after it completes the wait.
    tw.RunFor(0.48f);
    EXPECT_EQ(s->log.size(), 1u);
    tw.Step(1);
    ASSERT_EQ(s->log.size(), 2u);
    tw.Step(1);
    EXPECT_EQ(s->log.back(), "fixed");
    tw.Step(5);
    EXPECT_EQ(s->log.back(), "fixed");
    s->gate = true;
    tw.Step(1);
    EXPECT_EQ(s->log.back(), "child");
    // The child waits one frame, and only when it has finished does Run go on to "end".
    tw.Step(2);
    EXPECT_EQ(s->log.back(), "end");
}

TEST_F(Scheduling, RealtimeWaitsIgnoreTimeScale) {
    auto* s = go->AddComponent<Sequencer>();
    tw->time().SetTimeScale(0.0f);
    s->StartRoutine(s->Realtime());
    tw.RunFor(0.2f);
    EXPECT_EQ(s->log, (std::vector<std::string>{"realtime"}));
}

TEST_F(Scheduling, RoutinesStopOnDeactivationDestructionAndRequest) {
    auto* s = go->AddComponent<Sequencer>();
    RoutineId id = s->StartRoutine("Forever") ;
    (void)id;
    tw.Step(2);
    size_t ticks = s->log.size();
    EXPECT_GE(ticks, 2u);
    // Turning the object back on in the next line must not bring the routine back, or the count
    // would grow.
    go->SetActive(false);
    go->SetActive(true);
    tw.Step(3);
    EXPECT_EQ(s->log.size(), ticks) << "deactivation stops routines for good";

    RoutineId again = s->StartRoutine(s->Forever());
    tw.Step(1);
    s->StopRoutine(again);
    ticks = s->log.size();
    tw.Step(3);
    EXPECT_EQ(s->log.size(), ticks);

    s->StartRoutine(s->Forever());
    tw->Destroy(go);
    // The owner goes while its routine is still waiting for the next frame.
    tw.Step(3); // must neither crash nor tick a destroyed owner
}

TEST_F(Scheduling, FixedStepCatchUpIsCappedAndTimeScaleZeroPauses) {
    // The 1 s frame is cut to 0.1 s of scaled time, which holds five fixed steps of 0.02 s, while
    // unscaled time takes the whole second.
    tw.Frames(1, 1.0f); // a one-second hitch
    EXPECT_EQ(rec->fixedUpdates, 5) << "catch-up stops at the maximum frame time (0.1 s)";
    EXPECT_NEAR(tw->time().time(), 0.1, 1e-6);
    EXPECT_NEAR(tw->time().unscaledTime(), 1.0, 1e-6);
    tw->time().SetTimeScale(0.0f);
    tw.Step(10);
    EXPECT_EQ(rec->fixedUpdates, 5);
    EXPECT_EQ(rec->updates, 11) << "frames still run while paused";
    tw->time().SetTimeScale(0.5f);
    // Ten frames at half speed add 0.1 s of scaled time, so five more fixed steps join the first
    // five.
    tw.Step(10);
    EXPECT_EQ(rec->fixedUpdates, 10);
}

TEST_F(Scheduling, RoutineFramesAreReusedKeptBoundedAndMayOutliveTheirWorld) {
    // Many routines at once, then all gone: their frames are kept for reuse, but not all of them.
    std::vector<Sequencer*> crowd;
    for (int i = 0; i < 200; ++i) {
        crowd.push_back(tw->CreateGameObject("S")->AddComponent<Sequencer>());
        crowd.back()->StartRoutine(crowd.back()->Forever());
    }
    tw.Step(2);
    for (Sequencer* s : crowd) tw->Destroy(&s->gameObject());
    tw.Step(1);
    const size_t kept = tw->SpareRoutineFrames();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, crowd.size()) << "the frames kept are bounded";

    // A frame taken again starts its routine from the beginning, with nothing of the one before.
    auto* s = go->AddComponent<Sequencer>();
    size_t afterFirst = 0;
    for (int round = 0; round < 3; ++round) {
        s->log.clear();
        // With the gate already open, Run needs only the 0.5 s wait and a few frames more, which
        // fit in 0.6 s.
        s->gate = true;
        // The wait ends on the 25th frame from here, and that frame reads a frameCount 24 above
        // this one.
        const uint64_t start = tw->time().frameCount();
        s->StartRoutine(s->Run());
        tw.RunFor(0.6f);
        EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "after-wait@" + std::to_string(start + 24),
                                                    "fixed", "gate", "child", "child-done", "end"}))
            << "round " << round;
        // The first round sets the baseline; later rounds must take and return frames without
        // changing the number kept.
        if (round == 0) afterFirst = tw->SpareRoutineFrames();
    }
    EXPECT_EQ(tw->SpareRoutineFrames(), afterFirst) << "finished frames went back to be taken again";

    // A routine made and never started may be held past its world; giving it up then is safe.
    Routine held;
    {
        TestWorld other;
        other.Register<Sequencer>();
        auto* owner = other->CreateGameObject("O")->AddComponent<Sequencer>();
        held = owner->Forever();
    }
    held = Routine();
}
