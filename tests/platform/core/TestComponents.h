/*
 * Gives the core tests small reflected components: one that reports its lifecycle, one that counts
 * updates and one with fields of many kinds for loading tests. Lifecycle calls add lines to one
 * shared Journal in the order they happen, so a test can clear it, run the world and compare the
 * lines. Each type's Reflect names the fields that data may set, and RegisterTestTypes makes the
 * types known to a world's registry.
 */
#pragma once
// Small components the core tests share. Each writes what happens to it into the TestWorld's log.
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"

namespace kestrel::test {

/// Where test components report; set by each test.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
};
Journal& CurrentJournal();

class Recorder : public Component {
public:
    std::string label = "r";
    void Awake() override { CurrentJournal().Add(label + ".Awake"); }
    void OnEnable() override { CurrentJournal().Add(label + ".OnEnable"); }
    void Start() override { CurrentJournal().Add(label + ".Start"); }
    // Per-frame calls are counted instead of journaled, so the number of frames run adds no lines
    // to the journal.
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
    void OnDisable() override { CurrentJournal().Add(label + ".OnDisable"); }
    void OnDestroy() override { CurrentJournal().Add(label + ".OnDestroy"); }
    void Ping() { CurrentJournal().Add(label + ".Ping@" + std::to_string(world().time().frameCount())); }
    void Say(std::string text, int32_t n) { CurrentJournal().Add(label + ".Say:" + text + ":" + std::to_string(n)); }
    int fixedUpdates = 0, updates = 0, lateUpdates = 0;
    static void Reflect(TypeInfo<Recorder>& t) {
        t.field("label", &Recorder::label);
        t.invokable("Ping", &Recorder::Ping);
        t.invokable("Say", &Recorder::Say);
        // Both names lead to Ping, so an RPC and a plain invoke write the same line.
        t.rpc("PingRPC", &Recorder::Ping);
    }
};

/// Only Update: the phase lists must not call it in FixedUpdate.
class Counter : public Component {
public:
    int32_t count = 0;
    float step = 1.0f;
    // The cast drops the fraction: a step of 1.9 adds 1, and 0.5 adds nothing.
    void Update() override { count += static_cast<int32_t>(step); }
    static void Reflect(TypeInfo<Counter>& t) {
        t.field("count", &Counter::count);
        t.field("step", &Counter::step);
    }
};

enum class Mood { Calm = 0, Alert = 1, Hostile = 2 };

struct Row {
    std::string name;
    int32_t price = 0;
    static void Reflect(TypeInfo<Row>& t) {
        t.field("name", &Row::name);
        t.field("price", &Row::price);
    }
};

/// Holds one field of every kind data can set.
class Holder : public Component {
public:
    int32_t number = 0;
    float ratio = 0.5f;
    bool flag = false;
    std::string text;
    Vec3 point;
    Quat turn;
    Color tint;
    LayerMask mask;
    Mood mood = Mood::Calm;
    Ref<GameObject> other;
    Ref<Transform> anchor;
    Ref<Counter> counter;
    PrefabRef spawn;
    std::vector<Ref<GameObject>> group;
    std::vector<Row> rows;
    static void Reflect(TypeInfo<Holder>& t);
};

void RegisterTestTypes(TypeRegistry& types);

} // namespace kestrel::test

// Data spells a Mood by these strings: "Alert" loads as Mood::Alert.
KESTREL_ENUM(kestrel::test::Mood, {"Calm", kestrel::test::Mood::Calm}, {"Alert", kestrel::test::Mood::Alert},
             {"Hostile", kestrel::test::Mood::Hostile})
