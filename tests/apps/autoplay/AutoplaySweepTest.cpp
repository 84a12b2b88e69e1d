// The autoplay operator on every map it plays, by day and by night, over ten seeds: the sweep that
// says a map can be finished by someone who only uses what the map offers. Long: run it with the
// slow label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

/// Extracted or not: one headless run of the kestrel binary.
bool Extracts(int map, bool night, int seed) {
    const char* bin = std::getenv("KESTREL_BIN_DIR");
    const std::string tag = std::to_string(map) + (night ? "n" : "d") + std::to_string(seed);
    kestrel::test::TempDir tmp("kestrel-sweep-" + tag);
    const auto report = tmp.path() / "report.json";
    const std::string cmd = std::string(bin ? bin : "build/bin") + "/kestrel play --headless --autoplay --map " +
                            std::to_string(map) + (night ? " --night" : "") + " --seed " + std::to_string(seed) +
                            " --time-limit 600 --profile-dir " + (tmp.path() / "profile").string() + " --report " +
                            report.string() + " >/dev/null 2>&1";
    std::system(cmd.c_str());
    nlohmann::json r = nlohmann::json::parse(std::ifstream(report), nullptr, false);
    return !r.is_discarded() && r.value("extracted", false);
}

} // namespace

TEST(AutoplaySweep, EveryMapIsFinishedForAtLeastEightSeedsOfTenByDayAndByNight) {
    struct Sweep {
        int map;
        bool night;
    };
    std::vector<Sweep> sweeps;
    for (int map : {0, 1, 2, 5, 6, 7, 8, 9})
        for (bool night : {false, true}) sweeps.push_back({map, night});
    sweeps.push_back({50, false});
    for (const Sweep& s : sweeps) {
        // Four at a time: the machine is shared with the builds.
        int extracted = 0;
        for (int first = 1; first <= 10; first += 4) {
            std::vector<std::future<bool>> runs;
            for (int seed = first; seed < first + 4 && seed <= 10; ++seed)
                runs.push_back(std::async(std::launch::async, Extracts, s.map, s.night, seed));
            for (auto& r : runs) extracted += r.get() ? 1 : 0;
        }
        EXPECT_GE(extracted, 8) << "map " << s.map << (s.night ? " by night" : " by day") << ": " << extracted << " of 10";
        std::printf("map %d %s: %d of 10 extracted\n", s.map, s.night ? "night" : "day", extracted);
    }
}
