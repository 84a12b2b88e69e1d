/*
 * Loads layer names and ignored pairs from the project file and from faulty texts, then checks
 * lookups, masks and the collision matrix. Loading returns an error text, empty on success, and a
 * failed load must leave the previous table in place.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/physics/PhysicsLayers.h"

using namespace kestrel::physics;

TEST(PhysicsLayers, ProjectFileNamesTheGameLayersAndIgnoredPairs) {
    // The project file is found through this environment variable, and the test stops if it isn't
    // set.
    const char* data = std::getenv("KESTREL_DATA_DIR");
    ASSERT_NE(data, nullptr);
    PhysicsLayers layers;
    ASSERT_EQ(layers.LoadFile(std::string(data) + "/config/layers.json"), "");
    EXPECT_EQ(layers.NameToLayer("Default"), 0);
    EXPECT_EQ(layers.NameToLayer("Ignore Raycast"), 2);
    for (const char* name : {"Player", "NodeMovement", "EnemyMainCol", "Wall", "Floor", "Glass"})
        EXPECT_GE(layers.NameToLayer(name), 8) << name;
    EXPECT_EQ(layers.LayerToName(28), "Downed");
    EXPECT_EQ(layers.NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(layers.NameToLayer(""), -1) << "unnamed layers are not found by the empty name";

    int player = layers.NameToLayer("Player"), wall = layers.NameToLayer("Wall");
    // An unknown name adds no bit to the mask.
    EXPECT_EQ(layers.GetMask({"Player", "Wall", "NoSuchLayer"}), (1u << player) | (1u << wall));
    EXPECT_TRUE(layers.Collides(player, wall));
    int nodes = layers.NameToLayer("NodeMovement");
    // Covers all 32 layers, the layer's own index included.
    for (int l = 0; l < 32; ++l) EXPECT_FALSE(layers.Collides(nodes, l)) << "patrol nodes are query-only";
    EXPECT_FALSE(layers.Collides(layers.NameToLayer("Ragdoll"), player));
    EXPECT_FALSE(layers.Collides(player, layers.NameToLayer("Ragdoll"))) << "the matrix stays symmetric";
}

TEST(PhysicsLayers, BadFilesNameThePointerAndChangeNothing) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"{", "malformed JSON"},
        {R"({"layer": []})", "/layers: expected"},
        {R"({"layers": ["Default", 3]})", "/layers/1: expected a text"},
        {R"({"layers": ["A", "A"]})", "/layers/1: duplicate"},
        {R"({"layers": ["A"], "ignoreCollisions": [["A", "B"]]})", "/ignoreCollisions/0/1: unknown layer \"B\""},
        {R"({"layers": ["A"], "ignoreCollisions": [["A"]]})", "/ignoreCollisions/0: expected two"},
    };
    // Each text gets a new table, so its starting names, such as "UI" at 5, show whether the
    // failed load changed anything. The error must name both the source and the place within it.
    for (const Case& c : cases) {
        PhysicsLayers layers;
        std::string err = layers.LoadText(c.json, "layers.json");
        EXPECT_NE(err.find("layers.json"), std::string::npos) << c.json;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.json << " -> " << err;
        EXPECT_EQ(layers.NameToLayer("UI"), 5) << "a failed load keeps the previous names";
        EXPECT_TRUE(layers.Collides(0, 0));
    }
    PhysicsLayers layers;
    EXPECT_NE(layers.LoadFile("/no/such/layers.json").find("cannot open"), std::string::npos);
}
