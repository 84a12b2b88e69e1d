// The autoplay operator through the kestrel binary, as a sweep or a bug report runs it: the same
// seed and map give the same report, down to the final state hash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/TempDir.h"

namespace {

struct AutoplayRun {
    int code = -1;
    std::string out;
    nlohmann::json report;
};

AutoplayRun Autoplay(const std::string& args, const std::string& tag) {
    const char* bin = std::getenv("KESTREL_BIN_DIR");
    kestrel::test::TempDir tmp("kestrel-autoplay-" + tag);
    auto reportFile = tmp.path() / "report.json";
    auto outFile = tmp.path() / "out.txt";
    std::string cmd = std::string(bin ? bin : "build/bin") + "/kestrel play --headless --autoplay " + args +
                      " --profile-dir " + (tmp.path() / "profile").string() + " --report " + reportFile.string() +
                      " >" + outFile.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    AutoplayRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream ss;
    ss << std::ifstream(outFile).rdbuf();
    r.out = ss.str();
    std::ifstream in(reportFile);
    if (in) r.report = nlohmann::json::parse(in, nullptr, false);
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
    AutoplayRun b = Autoplay(map + " --seed 5", "b");
    EXPECT_EQ(a.report.dump(), b.report.dump());
    // Another seed makes other choices, so the world ends elsewhere.
    AutoplayRun c = Autoplay(map + " --seed 6", "c");
    EXPECT_EQ(c.report["seed"], 6);
    EXPECT_NE(a.report["state_hash"], c.report["state_hash"]);
    // The report's money is the mission's own pay: 5 a hostile, 10 a bag, 100 for extracting.
    for (const AutoplayRun* r : {&a, &c}) {
        const auto& j = r->report;
        int expected = 5 * j["hostiles_neutralised"].get<int>() + 10 * j["bags"].get<int>() + (j["extracted"] ? 100 : 0);
        if (!j["gave_up"]) {
            EXPECT_EQ(j["money"].get<int>(), expected) << j.dump();
        }
    }
}
