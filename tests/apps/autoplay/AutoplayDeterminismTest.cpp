// The autoplay operator through the kestrel binary, as a sweep or a bug report runs it: the same
// seed and map give the same report, down to the final state hash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/TempDir.h"

namespace {

struct AutoplayRun {
    int code = -1;
    std::string out;
    std::string text;  ///< the report file's bytes; empty without --report
    nlohmann::json report;
};

std::string ReadText(const std::filesystem::path& file) {
    std::stringstream ss;
    ss << std::ifstream(file, std::ios::binary).rdbuf();
    return ss.str();
}

AutoplayRun Autoplay(const std::string& args, const std::string& tag, bool reportFile = true) {
    const char* bin = std::getenv("KESTREL_BIN_DIR");
    kestrel::test::TempDir tmp("kestrel-autoplay-" + tag);
    auto file = tmp.path() / "report.json";
    auto outFile = tmp.path() / "out.txt";
    std::string cmd = std::string(bin ? bin : "build/bin") + "/kestrel play --headless --autoplay " + args +
                      " --profile-dir " + (tmp.path() / "profile").string() +
                      (reportFile ? " --report " + file.string() : std::string()) + " >" + outFile.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    AutoplayRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(outFile);
    if (std::filesystem::exists(file)) {
        r.text = ReadText(file);
        r.report = nlohmann::json::parse(r.text, nullptr, false);
    }
    return r;
}

} // namespace

TEST(Autoplay, SameSeedAndMapGiveTheSameReportAndStateHash) {
    // Food Court by day; a short limit keeps it to seconds whether or not this seed extracts in time.
    const std::string map = "--map 0 --time-limit 60";
    AutoplayRun a = Autoplay(map + " --seed 5", "a");
    ASSERT_TRUE(a.code == 0 || a.code == 3) << a.out;
    ASSERT_TRUE(a.report.is_object()) << a.out;
    EXPECT_EQ(a.report["map"], "Food Court");
    EXPECT_NE(a.out.find("s] clearing"), std::string::npos) << "progress lines carry the simulated time:\n" << a.out;
    // The second run only prints its report: the same bytes, the mission's report included.
    AutoplayRun b = Autoplay(map + " --seed 5", "b", false);
    ASSERT_TRUE(b.code == 0 || b.code == 3) << b.out;
    EXPECT_NE(b.out.find(a.text), std::string::npos) << "expected the report\n" << a.text << "printed:\n" << b.out;
    // Another seed makes other choices, so the world ends elsewhere.
    AutoplayRun c = Autoplay(map + " --seed 6", "c");
    EXPECT_EQ(c.report["seed"], 6);
    EXPECT_NE(a.report["state_hash"], c.report["state_hash"]);
    // The report's money is the mission's own pay: 5 a hostile, 10 an intel bag, 100 for extracting.
    for (const AutoplayRun* r : {&a, &c}) {
        const auto& j = r->report;
        if (!j.contains("money_earned")) {
            EXPECT_EQ(j["gave_up"], true) << "a run that did not give up saw the report: " << j.dump();
            continue;
        }
        int expected = 5 * j["hostiles_neutralized"].get<int>() + 10 * j["intel_collected"].get<int>() +
                       (j["completed"] ? 100 : 0);
        EXPECT_EQ(j["money_earned"].get<int>(), expected) << j.dump();
    }
}

TEST(Autoplay, AFailedRunSaysWhyInItsReportAndOnStandardError) {
    struct Row {
        const char* args;
        const char* failure;
    };
    // Seed 3 by day walks into the hostiles' fire and goes down; five seconds end in the intro.
    for (const Row& row : {Row{"--map 0 --seed 3", "operator killed"}, Row{"--map 0 --seed 5 --time-limit 5", "time limit"}}) {
        SCOPED_TRACE(row.args);
        AutoplayRun r = Autoplay(row.args, "failed");
        ASSERT_TRUE(r.report.is_object()) << r.out;
        EXPECT_EQ(r.code, 3) << r.out;
        EXPECT_EQ(r.report["extracted"], false);
        EXPECT_EQ(r.report["failure"], row.failure) << r.report.dump();
        EXPECT_NE(r.out.find(std::string("failed: ") + row.failure), std::string::npos) << r.out;
        EXPECT_EQ(r.report["map"], "Food Court") << r.report.dump();
    }
}

TEST(Autoplay, AnOperatorThatMakesNoProgressChangesItsPlanInsteadOfWaitingForTheTimeLimit) {
    // Seed 11 by day once stood for minutes beside a hostile it could neither see nor reach.
    AutoplayRun r = Autoplay("--map 0 --seed 11", "stuck");
    ASSERT_TRUE(r.report.is_object()) << r.out;
    EXPECT_NE(r.report["failure"], "time limit") << r.out;
    EXPECT_NE(r.report["failure"], "stuck") << r.out;
    ASSERT_TRUE(r.report.contains("simulated_seconds")) << r.report.dump();
    EXPECT_LT(r.report["simulated_seconds"].get<double>(), 400.0) << r.out;
}
