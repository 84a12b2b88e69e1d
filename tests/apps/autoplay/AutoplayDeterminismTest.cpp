// The autoplay operator through the kestrel binary, as a sweep or a bug report runs it: the same
// seed and map give the same report, down to the final state hash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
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
    // Five seconds end in the intro, whatever the seed.
    AutoplayRun limited = Autoplay("--map 0 --seed 5 --time-limit 5", "limit");
    ASSERT_TRUE(limited.report.is_object()) << limited.out;
    EXPECT_EQ(limited.code, 3);
    EXPECT_EQ(limited.report["failure"], "time limit") << limited.report.dump();
    EXPECT_NE(limited.out.find("failed: time limit"), std::string::npos) << limited.out;
    EXPECT_EQ(limited.report["map"], "Food Court") << limited.report.dump();
    // Over a few seeds some runs go down and some extract: each that fails names why, in the report
    // and on standard error, and only those.
    const std::set<std::string> reasons{"operator killed", "mission failed", "time limit", "stuck"};
    for (const char* args : {"--seed 1", "--seed 2 --night", "--seed 3", "--seed 10 --night", "--seed 13", "--seed 16"}) {
        SCOPED_TRACE(args);
        AutoplayRun r = Autoplay(std::string("--map 0 ") + args, "failed");
        ASSERT_TRUE(r.report.is_object()) << r.out;
        const bool extracted = r.report["extracted"] == true;
        EXPECT_EQ(r.code, extracted ? 0 : 3);
        EXPECT_EQ(r.report["failure"].is_null(), extracted) << r.report.dump();
        if (extracted) continue;
        const std::string failure = r.report["failure"].get<std::string>();
        EXPECT_TRUE(reasons.count(failure)) << failure;
        EXPECT_NE(r.out.find("failed: " + failure), std::string::npos) << r.out;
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

TEST(Autoplay, BreachesAClosedDoorWithItsChargeAndLooksAheadWithItsDrone) {
    struct Row {
        int32_t operatorClass;
        const char* sign; ///< an event line that shows the gadget was used
    };
    // The first class carries a door charge, used on the storage or office door when a run's walk
    // meets it closed (not every run goes there first); the recon class carries a drone, sent ahead
    // once in every mission the operator lives through the opening fight of.
    const Row rows[] = {{0, "ExplodeRPC"}, {2, "Hold drone button to disable drone"}};
    const char* bin = std::getenv("KESTREL_BIN_DIR");
    const std::string kestrel = std::string(bin ? bin : "build/bin") + "/kestrel";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sign);
        int used = 0;
        for (int seed = 1; seed <= 6; ++seed) {
            kestrel::test::TempDir tmp("kestrel-autoplay-gadgets");
            const std::string profile = " --profile-dir " + (tmp.path() / "profile").string();
            const auto events = tmp.path() / "events.jsonl";
            ASSERT_EQ(std::system((kestrel + " profile" + profile + " set CurrentClass " +
                                   std::to_string(row.operatorClass) + " >/dev/null 2>&1").c_str()), 0);
            const std::string run = kestrel + " play --headless --autoplay --map 0 --seed " + std::to_string(seed) +
                                    profile + " --events " + events.string() + " >/dev/null 2>&1";
            EXPECT_NE(std::system(run.c_str()), -1);
            used += ReadText(events).find(row.sign) != std::string::npos ? 1 : 0;
        }
        // The teammate's bursts turn the hall toward it early in a few seeds, and an operator that
        // falls in that first fight sends no drone: all but one mission of six still do.
        EXPECT_GE(used, row.operatorClass == 2 ? 5 : 1);
    }
}

TEST(Autoplay, FightsBesideItsTeammateOrdersItAndRevivesItWhenItIsDown) {
    struct Row {
        const char* what;
        const char* exec; ///< console lines run at load; empty for none
        bool weak;
    } rows[] = {{"as bought", "", false}, {"one hit from going down", "set AllyAI.AllyHealth 5\n", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        kestrel::test::TempDir tmp("kestrel-autoplay-teammate");
        std::string extra;
        if (*row.exec) {
            std::ofstream(tmp.path() / "exec.txt") << row.exec;
            extra = " --exec " + (tmp.path() / "exec.txt").string();
        }
        int alive = 0, ordered = 0, revived = 0, fought = 0;
        const int seeds = 4;
        for (int seed = 1; seed <= seeds; ++seed) {
            AutoplayRun r = Autoplay("--map 0 --seed " + std::to_string(seed) + extra, "teammate");
            ASSERT_TRUE(r.report.is_object()) << r.out;
            const nlohmann::json& t = r.report["teammate"];
            ASSERT_TRUE(t.is_object()) << "an offline mission places one: " << r.report.dump();
            alive += t["alive"].get<bool>();
            ordered += t["orders"].get<int>() >= 2;
            revived += t["revives"].get<int>() >= 1;
            fought += t["shots"].get<int>() > 0;
        }
        EXPECT_GE(alive, seeds - 1) << "standing at the end in most seeds";
        EXPECT_GE(ordered, seeds - 1) << "held a spot, then followed";
        EXPECT_EQ(fought, seeds);
        if (row.weak) {
            EXPECT_GE(revived, seeds - 1) << "a downed teammate is revived";
        }
    }
}

TEST(Autoplay, ArrestsSurrenderedHostilesInMostFoodCourtRunsWithoutGivingUpTheExtraction) {
    // Most surrenders last seconds and some hostiles give up behind a counter: an operator that fights
    // on, or walks into the counter, arrests in only a few of these seeds.
    int arrested = 0, extracted = 0;
    const int seeds = 10;
    for (int seed = 1; seed <= seeds; ++seed) {
        AutoplayRun r = Autoplay("--map 0 --seed " + std::to_string(seed), "arrest");
        ASSERT_TRUE(r.report.is_object()) << r.out;
        arrested += r.report["hostiles_arrested"].get<int>() > 0;
        extracted += r.report["extracted"].get<bool>();
    }
    EXPECT_GE(arrested, seeds / 2) << "arrests in half the runs or more";
    EXPECT_GE(extracted, seeds - 2);
}
