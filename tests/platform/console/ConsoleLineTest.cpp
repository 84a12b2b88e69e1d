/*
 * Edits a command line through the calls a keyboard would trigger and compares the resulting text.
 * Completion needs a console to ask for names, so only that test builds the fixture; history and
 * cursor movement work on a line alone.
 */
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "platform/console/ConsoleLine.h"

using namespace kestrel;
using namespace kestrel::test;

// A finished word gains a space, while a type or object that can still take a member gains a dot.
TEST(ConsoleLine, TabCompletesCommandsPathsAndMembers) {
    ConsoleFixture f;
    const struct {
        const char* typed;
        const char* after;
    } rows[] = {
        {"ge", "get "},
        {"get Pro", "get Probe."},
        {"get Probe.h", "get Probe.hits "},
        {"get Crate.Pr", "get Crate.Probe."},
        {"call Crate.H", "call Crate.Hit "},
        {"help tim", "help timescale "},
        {"find Cr", "find Crate "},
        {"find Crate.h", "find Crate.h"},  // find takes a name, not a member
        {"get Crate.zz", "get Crate.zz"},  // nothing fits: the line stays
    };
    for (const auto& row : rows) {
        ConsoleLine line;
        line.Insert(row.typed);
        line.Complete(*f.console);
        EXPECT_EQ(line.text(), row.after) << row.typed;
    }
    // Several fit: the line goes as far as they agree and they are shown.
    ConsoleLine line;
    // The three matches share only the letter s, so the text cannot grow and the candidates are
    // listed instead.
    line.Insert("s");
    line.Complete(*f.console);
    EXPECT_EQ(line.text(), "s");
    EXPECT_EQ(line.candidates(), (std::vector<std::string>{"scene", "set", "spawn"}));
    line.Insert("e");
    EXPECT_TRUE(line.candidates().empty()) << "typing on hides them";
}

// Two entries remain after the repeat is dropped, so the third step up stays on the oldest. Two
// steps down then pass the newest and return to the unsent text.
TEST(ConsoleLine, HistoryBrowsesOldLinesAndComesBackToTheDraft) {
    ConsoleLine line;
    for (const char* sent : {"get A.b", "get A.b", "set A.b 1"}) {
        line.Insert(sent);
        line.Submit();
    }
    EXPECT_EQ(line.history().size(), 2u) << "a repeated line is kept once";
    line.Insert("half");
    line.HistoryUp();
    EXPECT_EQ(line.text(), "set A.b 1");
    line.HistoryUp();
    line.HistoryUp();
    EXPECT_EQ(line.text(), "get A.b");
    line.HistoryDown();
    line.HistoryDown();
    EXPECT_EQ(line.text(), "half");
}

TEST(ConsoleLine, EditingMovesByWholeCharacters) {
    ConsoleLine line;
    line.Insert("tp é");
    line.Backspace();
    EXPECT_EQ(line.text(), "tp ");
    line.Insert("ü1");
    // Two steps left from the end of "tp ü1" put the cursor before the ü, which takes more than
    // one byte in UTF-8. Delete must remove all of it to leave "tp 1".
    line.Left();
    line.Left();
    line.Delete();
    EXPECT_EQ(line.text(), "tp 1");
    line.Home();
    line.Insert("#");
    line.End();
    line.Insert("2");
    EXPECT_EQ(line.text(), "#tp 12");
}
