/*
 * Runs the material name check over data folders, first over a small one written by the test and
 * then over the repository's own data. Both read the list of DataError that CheckMaterialNames
 * returns, where an empty list means every name is known.
 */
#include <gtest/gtest.h>

#include "platform/render/MaterialCheck.h"
#include "support/TestWorld.h"

using namespace kestrel;
using kestrel::test::TestWorld;

namespace {
// Flattens each error to file name, JSON pointer and message, leaving out the folder, which
// differs between runs. The message is cut at the first " (", and one without it is kept whole.
std::vector<std::string> Found(const std::filesystem::path& root) {
    std::vector<std::string> lines;
    for (const DataError& e : CheckMaterialNames(root))
        lines.push_back(std::filesystem::path(e.file).filename().string() + " " + e.pointer + " " +
                        e.message.substr(0, e.message.find(" (")));
    return lines;
}
} // namespace

TEST(MaterialCheck, NamesTheFileAndFieldOfEveryUnknownMaterial) {
    TestWorld tw;
    tw.WriteData("resources/Glow.json",
                 {{"name", "Glow"}, {"components", {{{"type", "MeshRenderer"}, {"material", "glow"}}, {{"type", "Light"}}}}});
    // Surfaces in a greybox block may be true/false or a name; only names are checked. A "material"
    // outside meshes and greybox blocks means something else and is left alone.
    tw.WriteData("scenes/Map.json",
                 {{"greybox", {{"rooms", {{{"name", "Hall"}, {"floor", true}, {"ceiling", "tarmac"}, {"material", "wall"}}}},
                               {"props", {{{"kind", "box"}, {"material", "nope"}}}}}},
                  {"objects", {{{"name", "Sound"}, {"components", {{{"type", "ImpactTable"}, {"material", "flesh"}}}}}}}});
    // The order is compared too: props come before rooms although the scene lists rooms first.
    EXPECT_EQ(Found(tw.dataDir()), (std::vector<std::string>{"Glow.json /components/0/material unknown material \"glow\"",
                                                           "Map.json /greybox/props/0/material unknown material \"nope\"",
                                                           "Map.json /greybox/rooms/0/ceiling unknown material \"tarmac\""}));
}

TEST(MaterialCheck, EveryMaterialInTheRepositoryIsKnown) {
    TestWorld tw({.repoData = true});
    std::string all;
    // Joined into one string, so a failure prints every unknown name at once.
    for (const DataError& e : CheckMaterialNames(tw.dataDir())) all += e.ToString() + "\n";
    EXPECT_EQ(all, "");
}
