// kestrel map-view: the plan of a map as the game builds it, and a bad map named by file and pointer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "CliRun.h"
#include "platform/render/Image.h"

using namespace kestrel;
using test::Kestrel;
using nlohmann::json;

namespace {

// Runs the map-view command as a child process and checks the picture it writes against the scene
// JSON the map is built from. The first test reads the scale and origin out of the command's
// printed line, turns each position in the scene file into a pixel with them, and compares colours
// there. The second builds a data folder with one damaged scene and checks the exit code, the
// error text and that no picture is left. Both take their source data from RepoData, which follows
// KESTREL_DATA_DIR and falls back to the relative folder "data".
std::filesystem::path RepoData() {
    const char* dir = std::getenv("KESTREL_DATA_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path("data");
}

/// Every child of `object` under `name`, by its id, with its plan position (x, z).
std::map<std::string, std::pair<float, float>> Positions(const json& scene, const std::string& group) {
    std::map<std::string, std::pair<float, float>> out;
    for (const json& o : scene["objects"])
        if (o.value("name", "") == group)
            for (const json& c : o["children"]) {
                const json& p = c["transform"]["position"];
                // Index 1, the height, is dropped because the plan is seen from above. A child
                // without an id is keyed by its name, and a repeated key keeps the last position.
                out[c.value("id", c.value("name", ""))] = {p[0].get<float>(), p[2].get<float>()};
            }
    return out;
}

} // namespace

TEST(MapView, FoodCourtsPlanShowsItsSpawnsHostilesAndBagsWhereTheMapPutsThem) {
    test::TempDir tmp("kestrel-map-view");
    const auto file = tmp.path() / "plan.png";
    auto run = Kestrel("map-view 0 --out " + file.string(), true);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Food Court (map 0): plan written to " + file.string()), std::string::npos) << run.out;
    Image plan;
    ASSERT_TRUE(ReadPng(file.string(), plan));
    EXPECT_GT(plan.width, 800);
    float ppm = 0, ox = 0, oy = 0;
    const size_t at = run.out.find("scale: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // All three numbers must be read, since every pixel looked up below is worked out from them.
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "scale: %f pixels a metre; plan point (0, 0) at pixel (%f, %f)", &ppm, &ox, &oy), 3);

    const json map = json::parse(std::ifstream(RepoData() / "scenes/Food Court.json"));
    struct Group {
        const char* name;
        uint8_t r, g, b; ///< the mark's colour, give or take the shading of its edge
    } groups[] = {{"Spawns", 64, 224, 102}, {"Intel", 250, 214, 51}};
    for (const Group& g : groups) {
        const auto marks = Positions(map, g.name);
        ASSERT_FALSE(marks.empty()) << g.name;
        for (const auto& [id, p] : marks) {
            SCOPED_TRACE(std::string(g.name) + " " + id);
            // Image rows grow downward while z grows up the plan, so z is subtracted. With 10
            // pixels a metre and the origin at (400, 300), the point (2, -5) lands on pixel (420,
            // 350).
            const int x = int(ox + p.first * ppm), y = int(oy - p.second * ppm);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < plan.width && y < plan.height);
            const uint8_t* px = plan.At(x, y);
            EXPECT_NEAR(px[0], g.r, 12);
            EXPECT_NEAR(px[1], g.g, 12);
            EXPECT_NEAR(px[2], g.b, 12);
        }
    }
    // Hostiles stand on their spots, drawn red (the map places them by prefab instances).
    int red = 0;
    for (const json& o : map["objects"])
        if (o.value("name", "") == "Hostiles")
            for (const json& h : o["children"]) {
                const json& p = h["transform"]["position"];
                const uint8_t* px = plan.At(int(ox + p[0].get<float>() * ppm), int(oy - p[2].get<float>() * ppm));
                // The comparison adds 1 or 0, so red counts the hostiles whose own pixel is
                // strongly red.
                red += px[0] > 200 && px[1] < 90 && px[2] < 90;
            }
    EXPECT_GE(red, 12) << "of 16: a few stand where a patrol route or a spawn is drawn over them";
}

TEST(MapView, ABadMapNamesTheFileAndThePointerAndAnUnknownIndexSaysSo) {
    test::TempDir tmp("kestrel-map-view-bad");
    // The repository's data, but with a Food Court whose first wall has lost its end.
    const auto data = tmp.path() / "data";
    std::filesystem::create_directories(data / "scenes");
    // Link targets are made absolute because a relative one would be resolved from the link's own
    // folder, not from the working directory.
    for (const auto& e : std::filesystem::directory_iterator(RepoData()))
        if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(std::filesystem::absolute(e.path()), data / e.path().filename());
    // The scenes are linked one by one with Food Court left out, so the write below creates a new
    // file instead of writing through a link into the repository's copy.
    for (const auto& e : std::filesystem::directory_iterator(RepoData() / "scenes"))
        if (e.path().filename() != "Food Court.json") std::filesystem::create_symlink(std::filesystem::absolute(e.path()), data / "scenes" / e.path().filename());
    json map = json::parse(std::ifstream(RepoData() / "scenes/Food Court.json"));
    map["greybox"]["walls"][0].erase("to");
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the command starts.
    std::ofstream(data / "scenes/Food Court.json") << map.dump(1);

    const auto file = tmp.path() / "plan.png";
    auto bad = Kestrel("--data " + data.string() + " map-view 0 --out " + file.string(), true);
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_NE(bad.err.find("Food Court.json"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("/greybox/walls/0"), std::string::npos) << bad.err;
    // The refused map must not leave a picture behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(file));

    auto unknown = Kestrel("map-view 42 --out " + file.string(), true);
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("no map has level index 42"), std::string::npos) << unknown.err;
}
