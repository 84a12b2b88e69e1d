/*
 * Drives the easing curves and the tween scheduler by hand, with no world or clock behind them.
 * The scheduler cases start tweens, feed time in through Update and watch the callbacks write to
 * locals captured by reference, so the locals must outlive the Tweener's last Update. Update takes
 * the scaled step and, in the pause case, a separate unscaled one.
 */
#include <gtest/gtest.h>

#include "platform/fx/Tween.h"

using namespace kestrel;

TEST(Tween, EaseCurvesStartAtZeroAndEndAtOne) {
    const Ease all[] = {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                        Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InExpo, Ease::OutExpo,
                        Ease::InBack, Ease::OutBack, Ease::OutElastic, Ease::OutBounce};
    for (Ease e : all) {
        // The start is checked a hundred times more loosely than the end: a curve that begins at
        // 2^-10, about 0.00098, still passes.
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-3f) << int(e);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5f) << int(e);
        EXPECT_NEAR(EaseValue(e, -2), 0, 1e-3f) << int(e); // clamped
    }
    EXPECT_LT(EaseValue(Ease::InQuad, 0.5f), 0.5f);
    EXPECT_GT(EaseValue(Ease::OutQuad, 0.5f), 0.5f);
    EXPECT_NEAR(EaseValue(Ease::InOutSine, 0.5f), 0.5f, 1e-5f);
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);  // pulls back first
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f); // overshoots
}

TEST(Tween, MovesAValueOverTimeThenCompletes) {
    Tweener tw;
    float speed = 1.0f;
    int completions = 0;
    TweenDesc d;
    d.from = speed;
    d.to = 0.0f;
    d.duration = 0.5f;
    d.delay = 0.1f;
    d.onUpdate = [&](float v) { speed = v; };
    d.onComplete = [&] { ++completions; };
    Tweener::Id id = tw.Start(d);
    tw.Update(0.1f);
    EXPECT_FLOAT_EQ(speed, 1.0f); // still in its delay
    // The delay used up the first 0.1 s, so this is 0.25 s of the 0.5 s duration: 1 + (0 - 1) *
    // 0.5 = 0.5.
    tw.Update(0.25f);
    EXPECT_NEAR(speed, 0.5f, 1e-5f);
    EXPECT_NEAR(tw.Progress(id), 0.5f, 1e-5f);
    tw.Update(1.0f); // a long frame lands exactly on the end value
    EXPECT_EQ(speed, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tw.IsTweening(id));
    tw.Update(1.0f);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, CancelStopsWithOrWithoutTheEnd) {
    Tweener tw;
    float a = 0, b = 0;
    int done = 0;
    Tweener::Id ta = tw.Value(0, 10, 1, [&](float v) { a = v; });
    // Unlike the first tween, this one has a completion callback, and its start value and duration
    // stay at their defaults.
    TweenDesc db;
    db.to = 10;
    db.onUpdate = [&](float v) { b = v; };
    db.onComplete = [&] { ++done; };
    Tweener::Id tb = tw.Start(db);
    tw.Update(0.2f);
    EXPECT_TRUE(tw.Cancel(ta));
    EXPECT_TRUE(tw.Cancel(tb, true));
    EXPECT_NEAR(a, 2, 1e-5f); // left where it was
    EXPECT_EQ(b, 10);         // jumped to its end
    EXPECT_EQ(done, 1);
    // The id went dead with the first cancel, so a second one reports false.
    EXPECT_FALSE(tw.Cancel(ta));
    tw.Update(1);
    EXPECT_NEAR(a, 2, 1e-5f);
    EXPECT_EQ(tw.Count(), 0u);
}

TEST(Tween, CallbacksMayStartAndCancelTweensAndDeadOwnersDropOut) {
    Tweener tw;
    std::vector<float> log;
    Tweener::Id first = 0;
    TweenDesc d;
    d.duration = 0.1f;
    d.onComplete = [&] { tw.Value(5, 6, 0.1f, [&](float v) { log.push_back(v); }); };
    first = tw.Start(d);
    tw.Update(0.1f); // the chained tween is created but does not move this update
    EXPECT_TRUE(log.empty());
    // This step covers the chained tween's whole 0.1 s, so it makes a single call with the end
    // value.
    tw.Update(0.1f);
    EXPECT_EQ(log, std::vector<float>{6});
    // Cancelled from inside its own update: no completion.
    int completions = 0;
    Tweener::Id self = 0;
    TweenDesc c;
    c.duration = 0.1f;
    // The id is captured by reference because it is known only once Start has returned.
    c.onUpdate = [&](float) { tw.Cancel(self); };
    c.onComplete = [&] { ++completions; };
    self = tw.Start(c);
    // The step runs past the 0.1 s duration, so without the cancel this same update would have
    // completed the tween.
    tw.Update(0.5f);
    EXPECT_EQ(completions, 0);
    // A tween whose owner is gone makes no more calls.
    bool ownerAlive = true;
    int calls = 0;
    TweenDesc o;
    o.onUpdate = [&](float) { ++calls; };
    o.alive = [&] { return ownerAlive; };
    tw.Start(o);
    tw.Update(0.1f);
    ownerAlive = false;
    tw.Update(0.1f);
    EXPECT_EQ(calls, 1);
    // Zero also shows that the chained and the self-cancelled tweens above left nothing behind.
    EXPECT_EQ(tw.Count(), 0u);
    (void)first;
}

TEST(Tween, UnscaledTweensRunWhilePausedAndKeptTweensStay) {
    Tweener tw;
    float ui = 0, game = 0;
    TweenDesc u;
    u.to = 1;
    u.unscaledTime = true;
    u.keepWhenDone = true;
    u.onUpdate = [&](float v) { ui = v; };
    Tweener::Id kept = tw.Start(u);
    tw.Value(0, 1, 1, [&](float v) { game = v; });
    for (int i = 0; i < 10; ++i) tw.Update(0.0f, 0.2f); // time scale 0
    EXPECT_EQ(ui, 1);
    EXPECT_EQ(game, 0);
    // A kept tween stays at progress 1 after its end and has to be cancelled by its owner.
    EXPECT_TRUE(tw.IsTweening(kept));
    EXPECT_FLOAT_EQ(tw.Progress(kept), 1.0f);
    EXPECT_TRUE(tw.Cancel(kept));
}
