/*
 * Calls the profile command inside the test process, with memory streams in place of the standard
 * ones, and checks its exit code, its text and what later calls find stored. Each test has a
 * profile directory of its own, and the calls within a test share it, so a value set by one call
 * can be read by the next. The exit codes keep two kinds of failure apart: 1 when a well-formed
 * request fails or is declined, 2 when the command line is wrong.
 */
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "ProfileCommand.h"
#include "support/TempDir.h"

namespace kestrel {
namespace {

// The code starts at -1, which none of the tests expect. Output and errors are kept apart so that
// a value can be compared exactly while warnings go to the other stream.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs `kestrel profile ARGS --profile-dir DIR` with input as its standard input.
class ProfileCommandTest : public ::testing::Test {
protected:
    // Pass withDir as false when args already hold a --profile-dir, or when the flag has to stand
    // somewhere other than at the end.
    Outcome Run(std::vector<std::string> args, const std::string& input = "", bool withDir = true) {
        args.insert(args.begin(), "profile");
        if (withDir) {
            args.push_back("--profile-dir");
            args.push_back(dir_.str());
        }
        // Built only after the last change to args: the pointers lead into its strings, and
        // inserting more could move them.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // As in main, the array ends with a null pointer that the argument count leaves out.
        argv.push_back(nullptr);

        char* outBuf = nullptr;
        char* errBuf = nullptr;
        size_t outSize = 0, errSize = 0;
        // fmemopen wants a writable buffer, and this copy has to live until the stream is closed.
        std::string inText = input;
        // The size counts the terminating null, so it is at least 1 even for empty input; some C
        // libraries refuse a size of 0.
        ProfileCommandStreams io{open_memstream(&outBuf, &outSize), open_memstream(&errBuf, &errSize),
                                 fmemopen(inText.data(), inText.size() + 1, "r")};
        Outcome result;
        result.code = RunProfileCommand(static_cast<int>(args.size()), argv.data(), io);
        // The buffers and sizes of open_memstream are only settled by a flush or a close, so the
        // streams are closed before the text is copied. The buffers then belong to the caller, who
        // frees them.
        std::fclose(io.out);
        std::fclose(io.err);
        std::fclose(io.in);
        result.out.assign(outBuf, outSize);
        result.err.assign(errBuf, errSize);
        std::free(outBuf);
        std::free(errBuf);
        return result;
    }

    test::TempDir dir_;
};

TEST_F(ProfileCommandTest, SetThenGetOnAFreshProfile) {
    EXPECT_EQ(Run({"set", "Money", "135"}).code, 0);
    Outcome got = Run({"get", "Money"});
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, "135\n");
}

TEST_F(ProfileCommandTest, TypeComesFromTheFlagTheKeyTableOrTheStoredValue) {
    struct Case {
        std::vector<std::string> set;
        std::string expected; // what get prints afterwards
    };
    // The cases run in order on one profile. SPRING241 can be set without a flag only because the
    // case before stored it as an int. Numbers are printed in their shortest form, 2.50 as 2.5 and
    // +7 as 7, while a text such as 0000 comes back unchanged.
    const Case cases[] = {
        {{"set", "SensX", "2.50"}, "2.5\n"},
        {{"set", "transparency", "1"}, "1\n"},
        {{"set", "Code", "0000"}, "0000\n"}, // a text, though it looks like a number
        {{"set", "GamesPlayed", "-2"}, "-2\n"},
        {{"set", "GFXSetting", "-1"}, "-1\n"},
        {{"set", "ScopeUnlocked5", ",2,3"}, ",2,3\n"},
        {{"set", "SPRING241", "1", "--int"}, "1\n"},
        {{"set", "SPRING241", "+7"}, "7\n"}, // now stored as an int, so it stays one
        {{"set", "Note", "two words", "--text"}, "two words\n"},
    };
    for (const Case& c : cases) {
        Outcome set = Run(c.set);
        EXPECT_EQ(set.code, 0) << c.set[1] << ": " << set.err;
        EXPECT_EQ(Run({"get", c.set[1]}).out, c.expected) << c.set[1];
    }
    // A flag that disagrees with what the game reads is allowed, with a warning.
    Outcome odd = Run({"set", "Money", "1.5", "--float"});
    EXPECT_EQ(odd.code, 0);
    EXPECT_NE(odd.err.find("warning"), std::string::npos);
}

TEST_F(ProfileCommandTest, BadValuesAndTypesExitWithOne) {
    // 99999999999 is above 2147483647, the largest 32-bit int. Unknown has no flag, no known type
    // and no stored value to take a type from, so even a plain 3 is refused.
    const std::vector<std::string> cases[] = {
        {"set", "Money", "abc"},        {"set", "Money", "1.5"}, {"set", "Money", "99999999999"},
        {"set", "SensX", "fast"},       {"set", "SensX", "1,5"}, {"set", "Unknown", "3"},
        {"get", "Absent"},              {"delete", "Absent"},
    };
    for (const auto& args : cases) {
        Outcome run = Run(args);
        EXPECT_EQ(run.code, 1) << args[0] << " " << args[1];
        EXPECT_FALSE(run.err.empty());
    }
    // All the cases share the profile, so an empty dump shows that no refused value was stored in
    // part or under another type.
    EXPECT_EQ(Run({"dump"}).out, "") << "nothing was stored by the failed sets";
}

TEST_F(ProfileCommandTest, BadUsageExitsWithTwo) {
    // Run puts "profile" in front and the directory flag behind, so the empty case is the command
    // with no action at all.
    const std::vector<std::string> cases[] = {
        {},
        {"fly"},
        {"get"},
        {"set", "Money"},
        {"set", "Money", "1", "--int", "--float"},
        {"get", "Money", "extra"},
        {"dump", "--verbose"},
    };
    for (const auto& args : cases) {
        Outcome run = Run(args);
        EXPECT_EQ(run.code, 2) << (args.empty() ? "(nothing)" : args[0]) << ": " << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos);
    }
    // Help that was asked for is a success and goes to the output; the hint after a usage error
    // goes to the error stream.
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("wipe"), std::string::npos);
}

// The keys are stored out of order to show the sorting. Texts are quoted and escaped, so a tab
// inside a value cannot be mistaken for the tab between columns.
TEST_F(ProfileCommandTest, DumpListsEveryKeySortedWithTypes) {
    Run({"set", "Name", "a\tb \"q\"", "--text"});
    Run({"set", "Money", "135"});
    Run({"set", "SensY", "3"});
    Run({"set", "Gold", "2"});
    Outcome dump = Run({"dump"});
    EXPECT_EQ(dump.code, 0);
    EXPECT_EQ(dump.out, "Gold\tint\t2\n"
                        "Money\tint\t135\n"
                        "Name\ttext\t\"a\\tb \\\"q\\\"\"\n"
                        "SensY\tfloat\t3\n");
}

TEST_F(ProfileCommandTest, DeleteAndWipe) {
    Run({"set", "Money", "1"});
    Run({"set", "Gold", "2"});
    Run({"set", "Name", "x"});
    EXPECT_EQ(Run({"delete", "Money"}).code, 0);
    EXPECT_EQ(Run({"get", "Money"}).code, 1);

    // Anything short of a yes must leave the profile alone and exit 1, so that a script does not
    // take a declined wipe for a done one. Gold is read afterwards to prove it.
    Outcome declined = Run({"wipe"}, "n\n");
    EXPECT_EQ(declined.code, 1);
    EXPECT_NE(declined.out.find("[y/N]"), std::string::npos);
    EXPECT_EQ(Run({"wipe"}, "").code, 1) << "no answer is no";
    EXPECT_EQ(Run({"get", "Gold"}).out, "2\n");

    EXPECT_EQ(Run({"wipe"}, "y\n").code, 0);
    EXPECT_EQ(Run({"dump"}).out, "");
    // Stored again so that the wipe without a question has something to remove.
    Run({"set", "Gold", "2"});
    EXPECT_EQ(Run({"wipe", "--yes"}).code, 0);
    EXPECT_EQ(Run({"dump"}).out, "");
}

// The second call has the flag at the end and must reach the same profile.
TEST_F(ProfileCommandTest, DirectoryFlagMayComeFirst) {
    EXPECT_EQ(Run({"--profile-dir", dir_.str(), "set", "Gold", "9"}, "", false).code, 0);
    EXPECT_EQ(Run({"get", "Gold"}).out, "9\n");
}

// Damage costs the old contents but not the command: the set succeeds with a message, and the
// later get shows that the new file can be read.
TEST_F(ProfileCommandTest, DamagedProfileIsReportedAndReplaced) {
    std::ofstream(dir_.path() / "profile.db") << "not a database at all";
    Outcome set = Run({"set", "Money", "5"});
    EXPECT_EQ(set.code, 0);
    EXPECT_NE(set.err.find("damaged"), std::string::npos) << set.err;
    EXPECT_EQ(Run({"get", "Money"}).out, "5\n");
}

TEST_F(ProfileCommandTest, ChangeThatCannotBeSavedIsAFailure) {
    // A regular file stands where a parent directory is needed, so the profile directory cannot be
    // created even by a user with full rights.
    std::ofstream(dir_.path() / "blocker") << "x";
    std::string unusable = (dir_.path() / "blocker" / "kestrel").string();
    Outcome set = Run({"set", "Money", "5", "--profile-dir", unusable}, "", false);
    EXPECT_EQ(set.code, 1);
    EXPECT_NE(set.err.find("cannot be saved"), std::string::npos) << set.err;
}

} // namespace
} // namespace kestrel
