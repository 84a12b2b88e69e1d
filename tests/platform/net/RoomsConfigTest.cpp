/*
 * Checks how RoomsConfig turns region names into server addresses, taking them from built-in
 * defaults, a JSON file or a one-line override. Rejected input has to return false, and a failed
 * load must also give a reason and leave the addresses as they were.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/net/RoomsConfig.h"
#include "support/TempDir.h"

using namespace kestrel::net;

TEST(RoomsConfig, ShippedFileSendsEveryRegionToTheLocalServer) {
    const char* data = std::getenv("KESTREL_DATA_DIR");
    // Must stop the test here, since building a string from a null pointer is undefined.
    ASSERT_NE(data, nullptr);
    RoomsConfig c;
    std::string error;
    ASSERT_TRUE(c.Load(std::string(data) + "/config/rooms.json", error)) << error;
    EXPECT_EQ(c.regions().size(), 3u);
    for (const char* r : {"Asia", "US", "EU"}) EXPECT_EQ(c.AddressOf(r), "127.0.0.1:27015") << r;
    EXPECT_FALSE(c.AddressOf("mars").has_value());
}

TEST(RoomsConfig, OverridesAndBadFiles) {
    RoomsConfig c;
    std::string error;
    EXPECT_TRUE(c.ApplyOverride("EU=10.0.0.5:4000", error));
    // Region names ignore case: the override says EU, the lookup eu.
    EXPECT_EQ(c.AddressOf("eu"), "10.0.0.5:4000");
    EXPECT_EQ(c.AddressOf("us"), "127.0.0.1:27015");
    // Without a region name the address applies to every region.
    EXPECT_TRUE(c.ApplyOverride("192.168.1.2:27016", error));
    EXPECT_EQ(c.AddressOf("asia"), "192.168.1.2:27016");
    // In turn: no port, port 0, a port above 65535, an empty region and a port that is not a
    // number.
    for (const char* bad : {"eu=nohost", "eu=h:0", "eu=h:70000", "=h:1", "h:port"})
        EXPECT_FALSE(c.ApplyOverride(bad, error)) << bad;

    kestrel::test::TempDir dir;
    const std::pair<const char*, const char*> files[] = {
        {"{", "not valid JSON"},
        {"{\"regions\": []}", "/regions must be an object"},
        {"{\"regions\": {\"eu\": 27015}}", "/regions/eu"},
        {"{\"regions\": {\"eu\": \"localhost\"}}", "/regions/eu"},
    };
    for (const auto& [text, reason] : files) {
        std::string path = dir.str() + "/rooms.json";
        std::ofstream(path) << text;
        RoomsConfig k;
        EXPECT_FALSE(k.Load(path, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(k.AddressOf("eu"), "127.0.0.1:27015");  // untouched on failure
    }
    EXPECT_FALSE(c.Load(dir.str() + "/missing.json", error));
}
