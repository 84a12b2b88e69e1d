/*
 * Sends text lines to a console and checks the ok flag and text of the reply, then looks at the
 * probe fields, the clock, the scene or the event log to see what the line really did. Each test
 * builds its own world, so nothing carries over from one test to the next, but within a test later
 * checks often rely on values that earlier lines left behind. Tables pair a line with the answer
 * or the fragment it must produce, and a failing row prints its line. The button test builds its
 * worlds by hand, because it also needs one without a console.
 */
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "platform/console/ConsoleButton.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {
// Matches a fragment, so a test pins the telling words of an answer and not its full wording. An
// empty part would match any text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
} // namespace

// The expected answers come from the fixture's scene. Hits is 3 on the crate and 9 on the spare,
// so a wrong choice of object shows up as a wrong number.
TEST(ConsoleCommands, GetReadsAFieldByTypeObjectOrObjectAndType) {
    ConsoleFixture f;
    const struct {
        const char* line;
        const char* answer;
    } rows[] = {
        {"get Probe.hits", "3"},            // the first live one of the type, not the switched-off spare
        {"get Crate.speed", "1.5"},         // floats as typed, not widened
        {"get Crate.Probe.label", "\"crate\""},
        {"get Canvas/Panel.Probe.label", "\"panel\""},
        {"get Spare.hits", "9"},            // an inactive object named on purpose is still reachable
        {"get Crate.list", "[1, 2]"},
        {"get Crate.offset", "[0, 0, 0]"},
    };
    // The checks in the loop are EXPECTs, so one wrong row does not hide the rows after it.
    for (const auto& row : rows) {
        ConsoleReply r = f.Run(row.line);
        EXPECT_TRUE(r.ok) << row.line << ": " << r.text;
        EXPECT_EQ(r.text, row.answer) << row.line;
    }
}

// The accepted lines come first and leave hits at 12, open at true and the list at 4, 5, 6. The
// refused lines then run against that state, and the closing checks show that it survived them.
TEST(ConsoleCommands, SetWritesThroughTheFieldsOwnReaderAndKeepsTheValueOnABadOne) {
    ConsoleFixture f;
    // A bare type name picks the same object for writing as for reading, so the change lands on
    // the crate's probe.
    EXPECT_TRUE(f.Run("set Probe.hits 12").ok);
    EXPECT_EQ(f.crate->hits, 12);
    EXPECT_TRUE(f.Run("set Crate.open true").ok);
    EXPECT_TRUE(f.crate->open);
    EXPECT_TRUE(f.Run("set Crate.label Ana Lee").ok) << "a text keeps its spaces";
    EXPECT_EQ(f.crate->label, "Ana Lee");
    // Quotes are removed only around the path. The value is the rest of the line as typed, so the
    // stored label still contains its quote marks.
    EXPECT_TRUE(f.Run("set \"Canvas/Panel.Probe.label\" \"quoted\" path").ok) << "a quoted path is one word";
    EXPECT_EQ(f.tw->Find("Canvas/Panel")->GetComponent<Probe>()->label, "\"quoted\" path");
    // A vector is typed as three bare numbers, while the list below needs its brackets.
    EXPECT_TRUE(f.Run("set Crate.offset 1 2.5 -3").ok);
    EXPECT_FLOAT_EQ(f.crate->offset.y, 2.5f);
    // A successful set answers with the field's new value, written the way get writes it.
    EXPECT_EQ(f.Run("set Crate.list [4, 5, 6]").text, "[4, 5, 6]");

    const struct {
        const char* line;
        const char* says;
    } bad[] = {
        {"set Crate.hits many", "expected an integer"},
        {"set Crate.hits 1.5", "int"},
        {"set Crate.open maybe", "true or false"},
        {"set Crate.list [7, \"x\"]", "expected an integer"},  // a list half read is put back whole
        {"set Crate.hits", "usage"},
        {"set Crate.target #crate", "only clear"},
        {"set Crate.targets [null]", "only clear"},  // a list of references stays as the scene made it
    };
    for (const auto& row : bad) {
        ConsoleReply r = f.Run(row.line);
        EXPECT_FALSE(r.ok) << row.line;
        EXPECT_TRUE(Has(r.text, row.says)) << row.line << ": " << r.text;
    }
    // Still 12 after a word, a fraction and a missing value were all refused for this field.
    EXPECT_EQ(f.crate->hits, 12);
    EXPECT_TRUE(f.crate->open);
    EXPECT_EQ(f.crate->list, (std::vector<int32_t>{4, 5, 6}));
    // Stops the test here if the list was emptied, because the next line indexes its first
    // element.
    ASSERT_EQ(f.crate->targets.size(), 1u);
    EXPECT_NE(f.crate->targets[0].get(), nullptr);
    // Null is the one value a reference field accepts. The same field refused #crate in the table
    // above.
    EXPECT_TRUE(f.Run("set Crate.target null").ok);
    EXPECT_EQ(f.crate->target.get(), nullptr);
}

// The rows misspell one part at a time: type, field, component inside an object, object, method,
// command, searched name, scene and resource. Loot is the crate's tag and not an object name, so
// the suggestions for find draw on tags as well.
TEST(ConsoleCommands, NamesNotFoundAreNamedWithTheNearestOnes) {
    ConsoleFixture f;
    const struct {
        const char* line;
        const char* says;
    } rows[] = {
        {"get Prob.hits", "nearest: Probe"},
        {"get Crate.hit", "nearest: hits"},
        {"get Crate.Prob.hits", "nearest: Probe"},
        {"get Crat.Probe.hits", "nearest: Crate"},
        {"get hits", "not a path"},
        {"call Crate.Hitt 1", "nearest: Hit"},
        {"gte Probe.hits", "nearest: get"},
        {"find Lot", "nearest: Loot"},
        {"scene Nowhere", "there is no scene"},
        {"spawn Props/Nothing", "there is no resource"},
    };
    for (const auto& row : rows) {
        ConsoleReply r = f.Run(row.line);
        EXPECT_FALSE(r.ok) << row.line;
        EXPECT_TRUE(Has(r.text, row.says)) << row.line << ": " << r.text;
    }
}

// Hit adds its argument, so 3 + 4 gives 7. That value is also what the refused calls must leave
// alone.
TEST(ConsoleCommands, CallTakesArgumentsOfTheDeclaredKinds) {
    ConsoleFixture f;
    ConsoleReply r = f.Run("call Crate.Hit 4");
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_EQ(f.crate->hits, 7);
    // One Vec3 parameter takes three words of the line. The offset starts at zero, so z ends up as
    // exactly the 2 that was typed.
    EXPECT_TRUE(f.Run("call Probe.Push 1 0 2").ok);
    EXPECT_FLOAT_EQ(f.crate->offset.z, 2.0f);
    // The four refusals are a missing argument, a word where a number belongs, one argument too
    // many, and two numbers for a vector that needs three.
    for (const char* line : {"call Crate.Hit", "call Crate.Hit four", "call Crate.Hit 1 2", "call Crate.Push 1 2"})
        EXPECT_FALSE(f.Run(line).ok) << line;
    EXPECT_EQ(f.crate->hits, 7);
}

// The same command searches three ways. Loot is a tag carried by one object, Panel is a name
// answered with its full path, and Probe is a type held by Crate, Spare and Panel, which makes
// three.
TEST(ConsoleCommands, FindListsByNameTagOrType) {
    ConsoleFixture f;
    EXPECT_TRUE(Has(f.Run("find Loot").text, "1 object(s)"));
    EXPECT_TRUE(Has(f.Run("find Panel").text, "Canvas/Panel"));
    ConsoleReply byType = f.Run("find Probe");
    EXPECT_TRUE(Has(byType.text, "3 object(s)")) << byType.text;
    EXPECT_TRUE(Has(byType.text, "Spare")) << "inactive objects are listed, and marked";
    EXPECT_TRUE(Has(byType.text, "(inactive)"));
}

TEST(ConsoleCommands, TimeScaleChangesTheClockWithinItsRange) {
    ConsoleFixture f;
    EXPECT_TRUE(f.Run("timescale 0.25").ok);
    EXPECT_FLOAT_EQ(f.tw->time().timeScale(), 0.25f);
    f.tw.Step(10);
    // Ten steps of 0.02 s at a quarter of the speed make 0.05 s of game time.
    EXPECT_NEAR(f.tw->time().time(), 10 * 0.02 * 0.25, 1e-6);
    // Below the range, not a number, and above the range. The scale must still be 0.25 afterwards,
    // so a refused value is not clamped into range.
    for (const char* line : {"timescale -1", "timescale fast", "timescale 1000"}) EXPECT_FALSE(f.Run(line).ok) << line;
    EXPECT_FLOAT_EQ(f.tw->time().timeScale(), 0.25f);
    // Without an argument the command reports the current scale and changes nothing.
    EXPECT_TRUE(Has(f.Run("timescale").text, "0.25"));
}

TEST(ConsoleCommands, EveryLineRunAndItsAnswerGoToTheEventLog) {
    ConsoleFixture f;
    std::vector<std::string> seen;
    // Flattens the details of console events into one string in the order they arrive, so the
    // comparison below also fixes the order line, ok, answer, from. Events of other kinds are
    // skipped, to keep the count exact.
    f.tw->events().Attach([&](const LoggedEvent& e) {
        if (e.kind != "console") return;
        std::string line;
        for (const auto& [key, value] : e.details) line += std::string(key) + "=" + ToString(value) + " ";
        seen.push_back(line);
    });
    f.Run("get Crate.hits");
    // Calls Execute directly because Run passes no origin, and the default one is logged as typed.
    // The value is wrong on purpose, to show that failed lines are logged too.
    f.console->Execute("set Crate.hits x", ConsoleFrom::Exec);
    f.Run("   ");
    f.Run("# a comment");
    ASSERT_EQ(seen.size(), 2u) << "blank lines and comments are not commands";
    EXPECT_EQ(seen[0], "line=\"get Crate.hits\" ok=true answer=\"3\" from=\"typed\" ");
    EXPECT_TRUE(Has(seen[1], "ok=false")) << seen[1];
    EXPECT_TRUE(Has(seen[1], "from=\"exec\"")) << seen[1];
}

TEST(ConsoleCommands, OnlineChangesStopAtObjectsOfOtherPeersAndWorldCommandsAtTheHost) {
    ConsoleFixture f;
    // The two hooks are separate: mayChange judges the single object a line would alter, and
    // isHost answers for the world as a whole. Here the crate belongs to someone else and this
    // peer is not the host.
    f.console->mayChange = [](const GameObject& go) { return go.name != "Crate"; };
    f.console->isHost = [] { return false; };
    EXPECT_TRUE(f.Run("get Crate.hits").ok) << "reading is always allowed";
    ConsoleReply set = f.Run("set Crate.hits 50");
    EXPECT_FALSE(set.ok);
    EXPECT_TRUE(Has(set.text, "another peer"));
    EXPECT_FALSE(f.Run("call Crate.Hit 1").ok);
    // Still the starting value. The set would have made it 50 and the call 4.
    EXPECT_EQ(f.crate->hits, 3);
    EXPECT_TRUE(f.Run("set Canvas/Panel.Probe.hits 5").ok) << "this peer's own objects stay open";
    EXPECT_FALSE(f.Run("timescale 0").ok);
    EXPECT_FLOAT_EQ(f.tw->time().timeScale(), 1.0f);
}

TEST(ConsoleCommands, HelpListsEveryCommandWithItsUsage) {
    ConsoleFixture f;
    const std::string all = f.Run("help").text;
    // Walks the console's own command list, so a newly added command is covered without touching
    // this test.
    for (const auto& c : f.console->commands()) EXPECT_TRUE(Has(all, c.usage)) << c.name;
    EXPECT_TRUE(Has(f.Run("help set").text, "set PATH VALUE"));
    EXPECT_FALSE(f.Run("help sett").ok);
}

TEST(ConsoleButton, OpensTheConsoleAndHidesWhereThereIsNone) {
    for (bool withConsole : {true, false}) {
        TestWorld tw;
        tw.Register<ConsoleButton>();
        // The pointer stays null in the run without a console, and the loop below uses that to
        // skip the part about opening.
        Console* console = withConsole ? &tw->AddService<Console>(tw.world()) : nullptr;
        auto loaded = tw.LoadScene(nlohmann::json::parse(
            R"({"objects": [{"name": "Console", "components": [{"type": "ConsoleButton"}]}]})"));
        ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
        // One step gives the button time to run before its active state is checked.
        tw.Step(1);
        GameObject* button = nullptr;
        // The visit also reaches inactive objects, which is how the hidden button is found. The
        // scene holds a single object, so the last one visited is the button.
        tw->VisitObjects([&](GameObject& go) { button = &go; });
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->activeSelf(), withConsole);
        if (!console) continue;
        // Taking a request also clears it. The three reads therefore give false before the press,
        // true once after it, then false again.
        EXPECT_FALSE(console->TakeOpenRequest());
        button->GetComponent<ConsoleButton>()->CallMethod("OpenConsole");
        EXPECT_TRUE(console->TakeOpenRequest());
        EXPECT_FALSE(console->TakeOpenRequest()) << "one press opens it once";
    }
}

TEST(ConsoleCommands, SpawnBuildsAResourceHereAndSceneLoadsOneByName) {
    ConsoleFixture f;
    // The path below resources, without its extension, is the name that spawn takes, and scenes
    // work the same way. The triple braces build a list holding one object with one key.
    f.tw.WriteData("resources/Props/Barrel.json", nlohmann::json{{"name", "Barrel"}, {"components", {{{"type", "Probe"}}}}});
    f.tw.WriteData("scenes/Yard.json", nlohmann::json{{"objects", {{{"name", "Fence"}}}}});
    ConsoleReply spawned = f.Run("spawn Props/Barrel 1 2 3");
    ASSERT_TRUE(spawned.ok) << spawned.text;
    GameObject* barrel = f.tw->Find("Barrel");
    ASSERT_NE(barrel, nullptr);
    // The three numbers after the name are the world position, compared with a small tolerance.
    EXPECT_NEAR((barrel->transform().position() - Vec3{1, 2, 3}).Magnitude(), 0.0f, 1e-5f);
    EXPECT_TRUE(Has(f.Run("spawn Props/Barel").text, "nearest: Props/Barrel"));
    EXPECT_FALSE(f.Run("spawn Props/Barrel 1 two 3").ok);

    EXPECT_TRUE(Has(f.Run("scene Yrd").text, "nearest: Yard"));
    ASSERT_TRUE(f.Run("scene Yard").ok);
    // The loaded scene is looked at only after a step. It replaces the old one, so the fixture's
    // crate and spare pointers must not be used from here on.
    f.tw.Step(1);
    EXPECT_NE(f.tw->Find("Fence"), nullptr);
    EXPECT_EQ(f.tw->Find("Crate"), nullptr) << "the scene is loaded alone";
}
