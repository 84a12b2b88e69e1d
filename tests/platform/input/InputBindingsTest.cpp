/*
 * Checks that key bindings load from a JSON table, can be changed slot by slot, and come back from
 * a user file that holds just the differences. The InputConfig tests call the loading and saving
 * directly on files in temporary directories. The InputService test goes through a whole
 * TestWorld, twice over the same user directory, to imitate a restart.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/input/InputConfig.h"
#include "platform/input/InputService.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The result points into `table`, so it is good only while that vector lives. Calls that pass
// bindings() directly must read the field in the same expression. Null means no axis has that
// name.
const AxisBinding* Find(const std::vector<AxisBinding>& table, std::string_view name) {
    for (const auto& b : table)
        if (b.name == name) return &b;
    return nullptr;
}

// The stream is a temporary, so it is closed and flushed at the end of its statement, before a
// test reads the file back. The folder comes first because ofstream does not create directories.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

InputOptions Offline(const std::filesystem::path& userDir) {
    InputOptions o;
    o.userDataDir = userDir;
    o.openDevices = false;
    return o;
}

} // namespace

TEST(InputConfig, ShippedTableLoadsAndCoversTheEngineBindings) {
    InputConfig c;
    std::string error;
    ASSERT_TRUE(c.LoadDefaults(RepoDataDir() / "config" / "input.json", error)) << error;
    // Held in a local because the pointers from Find are used over several statements.
    auto table = c.bindings();
    for (const auto& builtIn : InputState::DefaultBindings()) {
        const AxisBinding* b = Find(table, builtIn.name);
        ASSERT_NE(b, nullptr) << builtIn.name;
        // Just these two fields have to agree with the built-in table. Others may differ: the
        // shipped Jump also has a gamepad button as its altPositive.
        EXPECT_EQ(b->positive, builtIn.positive) << builtIn.name;
        EXPECT_EQ(b->deltaScale, builtIn.deltaScale) << builtIn.name;
    }
}

TEST(InputConfig, BadShippedTablesAreRejectedWithWhereAndWhy) {
    TempDir dir;
    struct Case {
        const char* json;
        const char* error;
    };
    // The first element names Case so that the element type of the braced list can be deduced; the
    // rest convert from plain braces.
    for (Case c : {Case{R"({"axes": [{"name": "Jump", "positive": "Spacebar"}]})", "/axes/0/positive: unknown key"},
                   {R"({"axes": [{"positive": "Space"}]})", "/axes/0: a binding needs a \"name\""},
                   {R"({"axes": [{"name": "Jump"}, {"name": "Jump"}]})", "/axes/1: \"Jump\" is bound twice"},
                   {R"({"axes": [{"name": "Jump", "gravity": "fast"}]})", "/axes/0/gravity: expected a number"},
                   {R"({"keys": []})", "/axes: expected a list"},
                   {R"({"axes": [)", "malformed JSON"}}) {
        Write(dir.path() / "input.json", c.json);
        InputConfig config;
        std::string error;
        EXPECT_FALSE(config.LoadDefaults(dir.path() / "input.json", error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A new InputConfig already holds a table with Horizontal in it, and a rejected file must
        // not empty it.
        EXPECT_NE(Find(config.bindings(), "Horizontal"), nullptr) << "a failed load keeps the old table";
    }
}

TEST(InputConfig, RebindsPersistAndOnlyRebindsAreStored) {
    TempDir user;
    // Nothing in the test creates "nested", so saving has to work when the folder is not there
    // yet.
    auto file = InputOverridesFile(user.path() / "nested");
    {
        InputConfig c;
        EXPECT_TRUE(c.Rebind("Jump", BindingSlot::Positive, KeyCode::K));
        // Clearing a slot is a rebind too: None must be written out and read back, not taken for
        // "no change".
        EXPECT_TRUE(c.Rebind("Horizontal", BindingSlot::AltNegative, KeyCode::None));
        EXPECT_TRUE(c.Rebind("Fire1", BindingSlot::AltPositive, KeyCode::F));
        EXPECT_TRUE(c.Rebind("Fire1", BindingSlot::AltPositive, KeyCode::LeftControl)) << "back to the default";
        EXPECT_FALSE(c.Rebind("Teleport", BindingSlot::Positive, KeyCode::T));
        std::string error;
        ASSERT_TRUE(c.SaveOverrides(file, error)) << error;
    }
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("Fire1"), std::string::npos) << "a key set back to its default is no rebind:\n" << text;
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    InputConfig again;
    again.LoadOverrides(file);
    auto table = again.bindings();
    EXPECT_EQ(Find(table, "Jump")->positive, KeyCode::K);
    EXPECT_EQ(Find(table, "Horizontal")->altNegative, KeyCode::None);
    EXPECT_EQ(Find(table, "Horizontal")->negative, KeyCode::A) << "other slots keep their defaults";
    again.ResetToDefaults();
    EXPECT_EQ(Find(again.bindings(), "Jump")->positive, KeyCode::Space);
}

TEST(InputConfig, DamagedOrStaleRebindsAreSkippedWithAWarning) {
    TempDir user;
    auto file = InputOverridesFile(user.path());
    LogCapture log;
    Write(file, "{ not json");
    InputConfig c;
    c.LoadOverrides(file);
    EXPECT_EQ(log.Count("damaged key bindings"), 1);
    EXPECT_FALSE(c.hasOverrides());

    Write(file, R"({"version": 1, "keys": {"Jump": {"positive": "J"}, "Teleport": {"positive": "T"},
                   "Fire1": {"sideways": "F", "positive": "NoSuchKey"}}})");
    c.LoadOverrides(file);
    EXPECT_EQ(Find(c.bindings(), "Jump")->positive, KeyCode::J);
    EXPECT_EQ(Find(c.bindings(), "Fire1")->positive, KeyCode::Mouse0);
    // One warning each for the unknown axis Teleport, the unknown slot "sideways" and the unknown
    // key NoSuchKey. The good Jump entry in the same file still applies.
    EXPECT_EQ(log.Count("ignoring key binding"), 3);
    // No file at all is simply no rebinds.
    InputConfig fresh;
    fresh.LoadOverrides(user.path() / "absent.json");
    EXPECT_FALSE(fresh.hasOverrides());
}

TEST(InputService, RebindAppliesAtOnceAndSurvivesARestart) {
    TempDir user;
    {
        // This world is destroyed at the end of the block, so the second one can learn of K only
        // from the user directory.
        TestWorld tw(TestWorld::Options{1, true});
        InputService& input = AttachInput(tw.world(), Offline(user.path()));
        tw.Step();
        ASSERT_TRUE(input.Rebind(tw.world(), "Jump", BindingSlot::Positive, KeyCode::K));
        tw.input().SetKey(KeyCode::K, true);
        tw.Step();
        EXPECT_TRUE(tw.input().GetButtonDown("Jump"));
    }
    TestWorld tw(TestWorld::Options{1, true});
    AttachInput(tw.world(), Offline(user.path()));
    tw.Step();
    // Only the shipped table gives Jump a gamepad button besides the key.
    const AxisBinding* jump = Find(tw.input().bindings(), "Jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->altPositive, KeyCode::JoystickButton0) << "the shipped table is in use";
    tw.input().SetKey(KeyCode::Space, true);
    tw.Step();
    // Space is Jump's default key; after the rebind it must do nothing, even in a new world.
    EXPECT_FALSE(tw.input().GetButton("Jump"));
    tw.input().SetKey(KeyCode::K, true);
    tw.Step();
    EXPECT_TRUE(tw.input().GetButton("Jump"));
}
