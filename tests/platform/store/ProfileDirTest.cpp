/*
 * Checks which source decides the profile directory when several are given, and the file name
 * placed inside it. The environment comes in through a lookup function, so each case supplies its
 * own map and the real variables play no part.
 */
#include <gtest/gtest.h>
#include <map>

#include "platform/store/ProfileDir.h"

namespace kestrel {
namespace {

TEST(ProfileDirTest, FlagThenVariableThenXdgThenHome) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        std::optional<std::string> flag;
        Env env;
        std::string expected; // empty: no directory can be found
    };
    const Env all{{"KESTREL_PROFILE_DIR", "/k"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
    const Case cases[] = {
        {"/flag", all, "/flag"},
        {std::nullopt, all, "/k"},
        {"", all, "/k"},
        {std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/kestrel"},
        {std::nullopt, {{"KESTREL_PROFILE_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/kestrel"},
        // A relative XDG_DATA_HOME is invalid by the XDG rules and is skipped.
        {std::nullopt, {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}}, "/home/p/.local/share/kestrel"},
        {std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/kestrel"},
        {std::nullopt, {}, ""},
    };
    for (const Case& c : cases) {
        // The returned pointer refers to a string inside the case's map, which outlives the
        // resolve call. A missing name gives null, while a variable set to nothing gives an empty
        // string; both must fall through to the next source.
        EnvLookup env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        ProfileDirResult result = ResolveProfileDir(c.flag, env);
        EXPECT_EQ(result.dir.string(), c.expected) << c.flag.value_or("(no flag)");
        // An error is present exactly when no directory was found.
        EXPECT_EQ(result.error.empty(), !c.expected.empty());
    }
    EXPECT_EQ(ProfileFilePath("/d").string(), "/d/profile.db");
}

} // namespace
} // namespace kestrel
