/*
 * Builds a world in one constructor: it registers the probe type, loads a scene from JSON, adds a
 * console service and looks up two probes. The type has to be registered before the load, because
 * the scene refers to it by name. Tests send lines through Run and read the effect from the raw
 * pointers, which are good only while that scene stays loaded.
 */
#pragma once
// A small scene the console's tests look into: a crate with a probe (one field of each kind, two
// methods), a second probe switched off, and a panel under a canvas, so paths of every form resolve.
#include <string>
#include <vector>

#include "platform/console/Console.h"
#include "platform/core/FieldCodec.h"
#include "support/TestWorld.h"

namespace kestrel::test {

// The initial values double as expected answers in the tests, so changing one here means changing
// the tables that read it. The scene overrides only hits on the spare and label on the panel.
class Probe : public Component {
public:
    int32_t hits = 3;
    float speed = 1.5f;
    bool open = false;
    std::string label = "crate";
    Vec3 offset;
    std::vector<int32_t> list{1, 2};
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> targets;
    void Hit(int32_t n) { hits += n; }
    void Push(Vec3 by) { offset = offset + by; }
    // The strings given here are the names that console lines and scene data use.
    static void Reflect(TypeInfo<Probe>& t) {
        t.field("hits", &Probe::hits);
        t.field("speed", &Probe::speed).doc("metres per second");
        t.field("open", &Probe::open);
        t.field("label", &Probe::label);
        t.field("offset", &Probe::offset);
        t.field("list", &Probe::list);
        t.field("target", &Probe::target);
        t.field("targets", &Probe::targets);
        t.invokable("Hit", &Probe::Hit);
        t.invokable("Push", &Probe::Push);
    }
};

struct ConsoleFixture {
    TestWorld tw;
    Console* console = nullptr;
    Probe* crate = nullptr;
    Probe* spare = nullptr;
    ConsoleFixture() {
        tw.Register<Probe>();
        // The crate refers to #spare before that object appears in the text, so references are
        // resolved by id and not by order.
        auto loaded = tw.LoadScene(nlohmann::json::parse(R"({"objects": [
            {"id": "crate", "name": "Crate", "tag": "Loot", "components": [{"type": "Probe", "target": "#spare", "targets": ["#spare"]}]},
            {"id": "spare", "name": "Spare", "active": false, "components": [{"type": "Probe", "hits": 9}]},
            {"id": "canvas", "name": "Canvas", "children": [
                {"id": "panel", "name": "Panel", "components": [{"type": "Probe", "label": "panel"}]}]}
        ]})"));
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
        console = &tw->AddService<Console>(tw.world());
        crate = tw->Find("Crate")->GetComponent<Probe>();
        spare = nullptr;
        // The spare is inactive, and the visit reaches inactive objects too.
        tw->VisitObjects([this](GameObject& go) {
            if (go.name == "Spare") spare = go.GetComponent<Probe>();
        });
    }
    ConsoleReply Run(const std::string& line) { return console->Execute(line); }
};

} // namespace kestrel::test
