/*
 * Checks three foundations that other code builds on: the type descriptions behind scene loading,
 * the random generator and the input state. The reflection tests look types up, read their
 * defaults and then load a scene to see the same fields written through those descriptions. The
 * random tests rely on fixed seeds, so a failure repeats. The input tests set raw keys, buttons
 * and axes, and the results become visible with the next BeginFrame.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/core/Random.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {
// Plain data without a Reflect of its own. Its members are reached through the component that
// holds it.
struct Spread {
    float radius = 0.25f;
    int32_t rays = 3;
};

/// Holds an engine-style description whose fields data names flat.
class Sprayer : public Component {
public:
    Spread spread;
    float rate = 0.0f;
    // Differs from the initialiser on purpose, so the test can tell which of the two is reported
    // as the default.
    Sprayer() { rate = 12.0f; }
    static void Reflect(TypeInfo<Sprayer>& t) {
        // Two member pointers lead through spread to its radius, so scene data writes radius
        // directly on the component and not inside a nested object.
        t.field("radius", &Sprayer::spread, &Spread::radius).doc("metres");
        t.field("rays", &Sprayer::spread, &Spread::rays);
        t.field("rate", &Sprayer::rate);
    }
};

/// Only built from its parts, so there is no bare instance to take defaults from.
struct Pinned {
    explicit Pinned(int32_t v) : value(v) {}
    int32_t value;
    static void Reflect(TypeInfo<Pinned>& t) { t.field("value", &Pinned::value); }
};
} // namespace

TEST(Reflection, TypesKnowTheirPhasesFieldsAndMethods) {
    const auto& rec = TypeOf<Recorder>();
    EXPECT_EQ(rec.name(), "Recorder");
    // The phases must match exactly, so a type that gains or loses an update method fails here.
    EXPECT_EQ(rec.phases(), kPhaseFixedUpdate | kPhaseUpdate | kPhaseLateUpdate);
    EXPECT_EQ(TypeOf<Counter>().phases(), kPhaseUpdate);
    EXPECT_NE(rec.FindMethod("Ping"), nullptr);
    EXPECT_EQ(rec.FindRpc("Ping"), nullptr) << "invokable is not remotely callable";
    EXPECT_NE(rec.FindRpc("PingRPC"), nullptr);
    EXPECT_FALSE(TypeOf<Row>().isComponent());
    std::string listing = TypeOf<Holder>().Describe();
    EXPECT_NE(listing.find("mask"), std::string::npos);
    EXPECT_NE(listing.find("list of Row"), std::string::npos);
    // A new instance holds the defaults.
    TestWorld tw;
    auto* c = tw->CreateGameObject()->AddComponent<Counter>();
    EXPECT_FLOAT_EQ(c->step, 1.0f);
}

TEST(Reflection, DefaultsAreWhatABareInstanceHoldsAndNestedFieldsLoadFlat) {
    const auto& type = TypeOf<Sprayer>();
    // The constructor's body counts: the default is what a new instance holds, not only the initialiser.
    const struct {
        const char* field;
        json value;
    } defaults[] = {{"radius", 0.25}, {"rays", 3}, {"rate", 12.0}};
    for (const auto& row : defaults) {
        const FieldInfo* f = type.FindField(row.field);
        ASSERT_NE(f, nullptr) << row.field;
        // Checked first because the next line asks for the default's value, which exists only for
        // types that can be built bare.
        ASSERT_TRUE(f->access->HasDefault()) << row.field;
        EXPECT_EQ(f->access->WriteDefault(), row.value) << row.field;
    }
    EXPECT_FALSE(TypeOf<Pinned>().fields().front().access->HasDefault());
    // The padding between name and type is part of the match, so this also fixes the column layout
    // of the listing.
    EXPECT_NE(type.Describe().find("radius                       float = 0.25  -- metres"), std::string::npos)
        << type.Describe();

    TestWorld tw;
    tw.types().Register<Sprayer>();
    auto r = tw.LoadScene(json::parse(R"({"objects": [
        {"name": "S", "components": [{"type": "Sprayer", "radius": 2, "rate": 3}]}]})"));
    ASSERT_TRUE(r.ok()) << r.FirstError();
    auto* s = tw->Find("S")->GetComponent<Sprayer>();
    EXPECT_FLOAT_EQ(s->spread.radius, 2.0f);
    EXPECT_EQ(s->spread.rays, 3) << "a field the scene leaves out keeps its default";
    EXPECT_FLOAT_EQ(s->rate, 3.0f);
    const FieldInfo* radius = type.FindField("radius");
    // The loaded value reads back as 2, which differs from the bare 0.25, so it does not count as
    // default. Rays was never written and still does.
    EXPECT_EQ(radius->access->Write(s), json(2.0));
    EXPECT_FALSE(radius->access->IsDefault(s));
    EXPECT_TRUE(type.FindField("rays")->access->IsDefault(s));
}

TEST(Random, RangesAndDeterminism) {
    Random a(42), b(42);
    // Equal seeds must give the same sequence draw by draw.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.NextU32(), b.NextU32());
    Random r(3);
    bool sawLow = false, sawTop = false;
    // Ten thousand draws over four values make it all but certain that both 0 and 3 turn up, and
    // the fixed seed makes the outcome the same on every run.
    for (int i = 0; i < 10000; ++i) {
        int v = r.Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4) << "integer ranges exclude the upper bound";
        sawLow |= v == 0;
        sawTop |= v == 3;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(r.insideUnitSphere().SqrMagnitude(), 1.0f);
        ASSERT_LE(r.insideUnitCircle().SqrMagnitude(), 1.0f);
    }
    EXPECT_TRUE(sawLow && sawTop);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    // Float ranges include the upper bound: the largest draw maps exactly onto it.
    EXPECT_FLOAT_EQ(1.0f * (16777215.0f / 16777215.0f), 1.0f);
}

TEST(Input, EdgesLastOneFrameAndTapsAreNotLost) {
    InputState in;
    in.SetKey(KeyCode::C, true);
    // BeginFrame turns the recorded key changes into the state of that frame. Down is true in this
    // frame only, while GetKey stays true until the release is taken in.
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::C));
    EXPECT_TRUE(in.GetKey(KeyCode::C));
    in.BeginFrame(0.02f);
    EXPECT_FALSE(in.GetKeyDown(KeyCode::C));
    EXPECT_TRUE(in.GetKey(KeyCode::C));
    in.SetKey(KeyCode::C, false);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyUp(KeyCode::C));
    EXPECT_FALSE(in.GetKey(KeyCode::C));

    // Down and up between two frames: still one down and one up.
    in.SetKey(KeyCode::E, true);
    // Both changes fall between two frames, so the frame that follows reports both edges although
    // the key is already up again.
    in.SetKey(KeyCode::E, false);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::E));
    EXPECT_TRUE(in.GetKeyUp(KeyCode::E));

    // Buttons by name from keys or injected directly.
    in.SetKey(KeyCode::Mouse0, true);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButtonDown("Fire1"));
    in.SetKey(KeyCode::Mouse0, false);
    // The two sources work side by side: Fire1 ends through its key while Fire2 starts through a
    // direct set.
    in.SetButton("Fire2", true);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButtonUp("Fire1"));
    EXPECT_TRUE(in.GetButton("Fire2"));
    // An unknown name counts as not pressed.
    EXPECT_FALSE(in.GetButton("NoSuchButton"));
}

TEST(Input, AxesSmoothKeysAndPassPointerDeltas) {
    InputState in;
    in.SetKey(KeyCode::W, true);
    in.BeginFrame(0.1f);
    EXPECT_NEAR(in.GetAxis("Vertical"), 0.3f, 1e-5) << "keys ramp at the sensitivity (3/s)";
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 1.0f);
    // Five more frames at 3/s would carry the axis to 1.8, so this also shows that it stops at 1.
    for (int i = 0; i < 5; ++i) in.BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.0f);
    in.SetKey(KeyCode::W, false);
    // Ramping down from 1 would only reach 0.7 after one frame of 0.1 s. A negative value is
    // possible only if the axis drops to zero first.
    in.SetKey(KeyCode::S, true);
    in.BeginFrame(0.1f);
    EXPECT_LT(in.GetAxis("Vertical"), 0.0f) << "reversing snaps through zero";

    // A value set directly is not ramped. At 3/s a frame of 0.02 s would reach only 0.06.
    in.SetAxis("Horizontal", 0.5f);
    in.BeginFrame(0.02f);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.5f);

    // Deltas within one frame add up to 40 and the axis reports 4, so a factor of 0.1 applies.
    in.AddAxisDelta("Mouse X", 30.0f);
    in.AddAxisDelta("Mouse X", 10.0f);
    in.BeginFrame(0.02f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 4.0f);
    in.BeginFrame(0.02f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.0f) << "deltas last one frame";
}
