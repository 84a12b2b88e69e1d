// Clips and controllers as data: what the files mean, and how bad files are reported.
#include <gtest/gtest.h>

#include "AnimFixture.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

// Parse reports problems into the caller's ctx, so a test can read the errors after a null clip
// comes back. The file name is set here because every error carries it, and the bad-file cases
// check for it.
std::shared_ptr<AnimationClip> ParseClip(const json& j, LoadContext& ctx) {
    ctx.file = "clip.json";
    return AnimationClip::Parse(j, "clip", ctx);
}

// Both units must end up as seconds in the parsed clip. At 30 fps, 45 frames give 45 / 30 = 1.5 s,
// the key at frame 15 lands at 0.5 s and the event at frame 30 at 1 s.
TEST(AnimClip, LengthInSecondsOrFramesAndKeyTimesInEitherUnit) {
    LoadContext ctx;
    auto byFrames = ParseClip({{"frameRate", 30}, {"frames", 45}, {"timeUnit", "frames"},
                               {"tracks", {{"Arm", {{"position", {{0, {0, 0, 0}}, {15, {3, 0, 0}}}}}}}},
                               {"events", {{{"time", 30}, {"function", "Step"}}}}},
                              ctx);
    // gtest evaluates the streamed message only when the assertion fails, so front() is not called
    // on the empty error list of a clip that parsed.
    ASSERT_TRUE(byFrames) << ctx.errors.front().ToString();
    EXPECT_FLOAT_EQ(byFrames->length, 1.5f);
    EXPECT_FLOAT_EQ(byFrames->frameCount(), 45.0f);
    EXPECT_FLOAT_EQ(byFrames->positions[0].times[1], 0.5f);
    EXPECT_FLOAT_EQ(byFrames->events[0].time, 1.0f);

    // Without a length the last key ends the clip.
    auto implicit = ParseClip({{"tracks", {{"", {{"scale", {{0, {1, 1, 1}}, {0.75, {2, 2, 2}}}}}}}}}, ctx);
    ASSERT_TRUE(implicit);
    // The only track's last key is at 0.75 s, and 0.75 x 60 gives the 45 frames expected below.
    EXPECT_FLOAT_EQ(implicit->length, 0.75f);
    EXPECT_FLOAT_EQ(implicit->frameCount(), 45.0f); // 60 fps by default
}

TEST(AnimClip, TracksInterpolateByKindAndHoldOutsideTheirKeys) {
    LoadContext ctx;
    auto clip = ParseClip({{"length", 2},
                           {"tracks",
                            {{"Arm/Hand",
                              {{"position", {{0.5, {0, 0, 0}}, {1.5, {4, 0, 0}}}},
                               {"rotation", {{0, {0, 0, 0}}, {1, {0, 90, 0}}}},
                               {"active", {{0, true}, {1, false}}}}}}},
                           {"curves", {{"grip", {{0, 0}, {2, 1}}}}}},
                          ctx);
    ASSERT_TRUE(clip) << ctx.errors.front().ToString();
    const auto& pos = clip->positions[0];
    EXPECT_EQ(pos.path, "Arm/Hand");
    // The first key is at 0.5 s, so time 0 holds its value. Time 1 is halfway between the keys at
    // 0.5 and 1.5 and gives 2, and time 2 is past the last key and holds 4.
    EXPECT_FLOAT_EQ(pos.Sample(0.0f).x, 0.0f);
    EXPECT_FLOAT_EQ(pos.Sample(1.0f).x, 2.0f);
    EXPECT_FLOAT_EQ(pos.Sample(2.0f).x, 4.0f);
    // Compares the angle between the two rotations, not their components, since a quaternion and
    // its negative are the same turn. Halfway from 0 to 90 degrees about y is 45.
    EXPECT_NEAR(Quat::Angle(clip->rotations[0].Sample(0.5f), Quat::Euler(0, 45, 0)), 0.0f, 0.01f);
    // Active keys step instead of blending: the value stays true right up to the next key and
    // changes exactly on it.
    EXPECT_TRUE(clip->actives[0].Sample(0.99f));
    EXPECT_FALSE(clip->actives[0].Sample(1.0f));
    // The curve climbs from 0 to 1 over 2 s, so 0.5 s is a quarter of the way.
    EXPECT_FLOAT_EQ(clip->curves[0].Sample(0.5f), 0.25f);
}

// LocalTime takes a count of passes and returns seconds. With a 2 s clip, 1.25 passes are 2.5 s,
// which wraps to 0.5 when looping and stops at 2 otherwise; 0.25 passes are 0.5 s either way.
TEST(AnimClip, LocalTimeWrapsLoopsAndHoldsTheEndOtherwise) {
    AnimationClip clip;
    clip.length = 2.0f;
    clip.loop = true;
    EXPECT_FLOAT_EQ(clip.LocalTime(1.25f), 0.5f);
    clip.loop = false;
    EXPECT_FLOAT_EQ(clip.LocalTime(1.25f), 2.0f);
    EXPECT_FLOAT_EQ(clip.LocalTime(0.25f), 0.5f);
}

TEST(AnimClip, BadFilesNameThePointerOfEachProblem) {
    struct Case {
        json clip;
        std::string pointer;
    };
    // Each clip has a valid length, except the one that expects /length, so its own mistake is
    // what gets reported. Within a key, index 0 is the time and 1 the value: position/1/0 is the
    // second key's time, rejected for repeating 0.5. A slash inside a JSON key is written ~1 in a
    // pointer, which is why field addresses look different in the expected text.
    const Case cases[] = {
        {{{"length", 1}, {"lenght", 2}}, "/lenght"},
        {{{"length", 1}, {"tracks", {{"Arm", {{"position", {{0, {1, 2}}}}}}}}}, "/tracks/Arm/position/0/1"},
        {{{"length", 1}, {"tracks", {{"Arm", {{"position", {{0.5, {0, 0, 0}}, {0.5, {1, 0, 0}}}}}}}}},
         "/tracks/Arm/position/1/0"},
        {{{"length", 1}, {"tracks", {{"Arm", {{"spin", {{0, 1}}}}}}}}, "/tracks/Arm/spin"},
        {{{"length", 1}, {"tracks", {{"Arm", {{"active", {{0, 1}}}}}}}}, "/tracks/Arm/active/0/1"},
        {{{"length", 1}, {"events", {{{"time", 2}, {"function", "Step"}}}}}, "/events/0"},
        {{{"length", 1}, {"events", {{{"time", 0.5}}}}}, "/events/0/function"},
        {{{"length", 1}, {"events", {{{"time", 0.5}, {"function", "F"}, {"int", 1}, {"float", 2.0}}}}}, "/events/0"},
        {{{"length", 1}, {"frames", 60}}, "/frames"},
        {{{"loop", true}}, "/length"},
        {{{"length", 1}, {"timeUnit", "beats"}}, "/timeUnit"},
        // Field tracks: an address of the form "Child/@Type/field", one to four numbers per key, all
        // keys of one field alike.
        {{{"length", 1}, {"fields", {{"UiImage/color", {{0, 1}}}}}}, "/fields/UiImage~1color"},
        {{{"length", 1}, {"fields", {{"Badge/@UiImage", {{0, 1}}}}}}, "/fields/Badge~1@UiImage"},
        {{{"length", 1}, {"fields", {{"Badge@UiImage/color", {{0, 1}}}}}}, "/fields/Badge@UiImage~1color"},
        {{{"length", 1}, {"fields", {{"@UiImage/color", {{0, {1, 2, 3, 4, 5}}}}}}}, "/fields/@UiImage~1color/0/1"},
        {{{"length", 1}, {"fields", {{"@UiImage/color", {{0, {1, 1}}, {1, {1, 1, 1, 1}}}}}}}, "/fields/@UiImage~1color"},
    };
    for (const Case& c : cases) {
        // A new context per case keeps earlier errors out, so front() is this clip's first
        // problem.
        LoadContext ctx;
        EXPECT_FALSE(ParseClip(c.clip, ctx)) << c.clip.dump();
        // Must be an ASSERT: the checks below read front(), which is undefined on an empty list.
        ASSERT_FALSE(ctx.errors.empty()) << c.clip.dump();
        EXPECT_EQ(ctx.errors.front().pointer, c.pointer) << c.clip.dump() << ": " << ctx.errors.front().ToString();
        EXPECT_EQ(ctx.errors.front().file, "clip.json");
    }
}

// Supplies two valid clips, Idle with the arm at x 0 and Walk at x 1, so a controller under test
// can fail for its own reasons and not for want of a clip.
struct ControllerData : AnimFixture {
    ControllerData() {
        HoldClip("Idle", 0);
        HoldClip("Walk", 1);
    }
    /// Loads through the service; the error text, or "" when it loaded.
    std::string Load(const json& controller) {
        Controller("C", controller);
        // Every call rewrites the same C.json, so text cached from an earlier case could otherwise
        // be parsed again.
        tw->resources().ClearCache();
        AnimationService service; // a fresh cache per load
        std::string error;
        auto c = service.LoadController(tw.world(), "C", error);
        // Checks the loader's contract on each call: the controller is null exactly when there is
        // an error text.
        EXPECT_EQ(c == nullptr, !error.empty());
        return error;
    }
};

json Layer(json states, json extra = json::object()) {
    json l = {{"name", "Base"}, {"states", std::move(states)}};
    // update overwrites keys that already exist, so extra can replace the name "Base" as well as
    // add a mask or a default state.
    l.update(extra);
    return l;
}

TEST_F(ControllerData, ReadsLayersStatesTransitionsAndMasks) {
    Controller("C", {{"parameters", {{{"name", "Walk"}, {"type", "bool"}}, {{"name", "moveY"}, {"type", "float"}}}},
                     {"layers",
                      {Layer({{{"name", "Idle"}, {"clip", "Idle"},
                               {"transitions", {{{"to", "Walk"}, {"conditions", {{{"parameter", "Walk"}}}}}}}},
                              {{"name", "Walk"}, {"clip", "Walk"}, {"speedParameter", "moveY"}}},
                             {{"defaultState", "Walk"}}),
                       Layer({{{"name", "Idle"}, {"clip", "Idle"}}}, {{"name", "Upper"}, {"mask", {"Arm"}}})}}});
    std::string error;
    auto c = tw->GetService<AnimationService>()->LoadController(tw.world(), "C", error);
    ASSERT_TRUE(c) << error;
    // Names are resolved to indices on load. moveY is the second parameter and Walk the second
    // state, hence the 1s here and in the default state, destination and speed parameter below.
    EXPECT_EQ(c->FindParameter("moveY"), 1);
    ASSERT_EQ(c->layers.size(), 2u);
    EXPECT_EQ(c->layers[0].defaultState, 1);
    EXPECT_FLOAT_EQ(c->layers[0].defaultWeight, 1.0f);
    EXPECT_FLOAT_EQ(c->layers[1].defaultWeight, 0.0f); // upper layers start off unless given a weight
    EXPECT_EQ(c->layers[0].states[0].transitions[0].destination, 1);
    EXPECT_EQ(c->layers[0].states[1].speedParameter, 1);
    // Both clips move only Arm, so the controller has one path, and a layer's mask holds one entry
    // per path.
    ASSERT_EQ(c->paths, std::vector<std::string>{"Arm"});
    EXPECT_EQ(c->layers[1].pathMask, std::vector<uint8_t>{1});
    // The same clip in two layers shares one channel.
    EXPECT_EQ(c->positionPaths.size(), 1u);
}

TEST_F(ControllerData, BadControllersNameTheFileAndPointer) {
    const json idle = {{"name", "Idle"}, {"clip", "Idle"}};
    struct Case {
        json controller;
        std::string expected;
    };
    // Transitions that test something other than their target point back at Idle, a state that
    // exists, so the bad condition is the only mistake. The expected text may be just a part of
    // the message, and the first case also pins the file name.
    const Case cases[] = {
        {{{"layers", json::array()}}, "C.json: /layers:"},
        {{{"layers", {Layer({{{"name", "Idle"}, {"clip", "Missing"}}})}}}, "/layers/0/states/0/clip: cannot read clip"},
        {{{"layers", {Layer({{{"name", "Idle"}, {"clip", "Idle"}, {"transitions", {{{"to", "Run"}, {"exitTime", 1}}}}}})}}},
         "/layers/0/states/0/transitions/0/to: no state \"Run\""},
        {{{"layers", {Layer({{{"name", "Idle"}, {"clip", "Idle"},
                              {"transitions", {{{"to", "Idle"}, {"conditions", {{{"parameter", "Fire"}}}}}}}}})}}},
         "/conditions/0/parameter: no parameter \"Fire\""},
        {{{"parameters", {{{"name", "Walk"}, {"type", "bool"}}}},
          {"layers", {Layer({{{"name", "Idle"}, {"clip", "Idle"},
                              {"transitions", {{{"to", "Idle"}, {"conditions", {{{"parameter", "Walk"}, {"mode", "greater"}}}}}}}}})}}},
         "/conditions/0/mode: mode \"greater\" does not fit"},
        {{{"layers", {Layer({{{"name", "Idle"}, {"clip", "Idle"}, {"transitions", {{{"to", "Idle"}}}}}})}}},
         "/transitions/0: a transition needs conditions or an exit time"},
        {{{"parameters", {{{"name", "x"}, {"type", "double"}}}}, {"layers", {Layer({idle})}}}, "/parameters/0/type"},
        {{{"parameters", {{{"name", "x"}}, {{"name", "x"}}}}, {"layers", {Layer({idle})}}}, "/parameters/1/name: duplicate"},
        {{{"layers", {Layer({idle, idle})}}}, "/layers/0/states/1: duplicate state"},
        {{{"layers", {Layer({{{"name", "Move"}, {"blend", {{"type", "1d"}, {"parameter", "moveY"},
                                                           {"motions", {{{"clip", "Walk"}, {"threshold", 1}}}}}}}})}}},
         "/blend/parameter: no parameter \"moveY\""},
        {{{"layers", {Layer({idle}, {{"defaultState", "Run"}})}}}, "/layers/0/defaultState"},
        {{{"layers", {Layer({idle}, {{"blending", "multiply"}})}}}, "/layers/0/blending"},
        {{{"layers", {Layer({{{"name", "Idle"}, {"clip", "Idle"}, {"blend", json::object()}}})}}},
         "/layers/0/states/0: a state plays a \"clip\" or a \"blend\", not both"},
    };
    for (const Case& c : cases) {
        std::string error = Load(c.controller);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.controller.dump() << "\n got: " << error;
    }
}

// The controller itself is sound here, so the message has to name the clip's file and the pointer
// inside it, not C.json.
TEST_F(ControllerData, ErrorsInsideAClipNameTheClipFile) {
    Clip("Broken", {{"length", 1}, {"tracks", {{"Arm", {{"position", {{0, "left"}}}}}}}});
    std::string error = Load({{"layers", {Layer({{{"name", "Idle"}, {"clip", "Broken"}}})}}});
    EXPECT_NE(error.find("Broken.json: /tracks/Arm/position/0/1"), std::string::npos) << error;
}

TEST_F(ControllerData, ScenesNameTheControllerAndTheAnimatorPlaysItOnLoad) {
    Clip("Reload", {{"frameRate", 30}, {"frames", 45}, {"tracks", {{"Arm", {{"position", {{0, {0, 0, 0}}, {1.5, {3, 0, 0}}}}}}}}});
    Controller("Gun", {{"layers", {Layer({{{"name", "Reload"}, {"clip", "Reload"}}})}}});
    auto loaded = tw.LoadScene(json::parse(R"({"objects": [
        {"name": "Gun", "components": [{"type": "Animator", "controller": "Gun", "speed": 2}],
         "children": [{"name": "Arm"}]}]})"));
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    auto* a = tw->Find("Gun")->GetComponent<Animator>();
    ASSERT_TRUE(a && a->runtimeController());
    ASSERT_TRUE(a->FindClip("Reload"));
    EXPECT_FLOAT_EQ(a->FindClip("Reload")->frameCount(), 45.0f);
    // Idle exists on disk from the fixture, but FindClip looks only among the clips this
    // controller uses.
    EXPECT_EQ(a->FindClip("Idle"), nullptr);
    tw.Step(15); // 0.3 s at speed 2 of a 1.5 s clip
    // 0.3 s at double speed plays 0.6 s, and 0.6 / 1.5 = 0.4. The arm is then 0.4 of the way from
    // 0 to 3, which is 1.2.
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.4f, 1e-5f);
    EXPECT_NEAR(tw->Find("Gun/Arm")->transform().localPosition().x, 1.2f, 1e-4f);
}

TEST_F(ControllerData, AnimatorWithAMissingControllerLogsAndStaysStill) {
    LogCapture log(log::Level::Error);
    // Adds the component directly, since the fixture's Animate expects the controller to load.
    auto* a = body->AddComponent<Animator>();
    EXPECT_FALSE(a->SetController("Nope"));
    EXPECT_EQ(log.Count("Nope"), 1);
    a->Play("Idle", 0, 0.0f); // nothing to play; must not crash
    tw.Step(2);
    EXPECT_FALSE(a->GetCurrentStateInfo(0).state);
}

} // namespace
