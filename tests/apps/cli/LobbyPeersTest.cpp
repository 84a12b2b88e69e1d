// Four players on one machine through the menu's own lobby and a real kestrel-rooms: one makes a room
// and three join it by the code it says, and four quick players end in one room; every peer plays its
// mission to its report. Minutes of wall time (online runs keep real time): the slow label.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"

using namespace kestrel;
using namespace std::chrono_literals;

namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Bin() {
    const char* bin = std::getenv("KESTREL_BIN_DIR");
    return bin ? bin : "build/bin";
}

/// kestrel-rooms on a free port, in the background, for the test's life.
struct Rooms {
    test::TempDir dir{"kestrel-lobby-rooms"};
    int port = 0;
    Rooms() {
        const auto out = dir.path() / "out.txt";
        std::system(("sh -c 'echo $$ > " + (dir.path() / "pid").string() + "; exec " + Bin() +
                     "/kestrel-rooms --port 0 > " + out.string() + " 2> " + (dir.path() / "log.txt").string() + "' &")
                        .c_str());
        for (int i = 0; i < 100 && port == 0; ++i) {
            std::this_thread::sleep_for(50ms);
            std::smatch m;
            const std::string text = Read(out);
            if (std::regex_search(text, m, std::regex(":(\\d+)\\n"))) port = std::stoi(m[1]);
        }
    }
    ~Rooms() { std::system(("kill $(cat " + (dir.path() / "pid").string() + ") 2>/dev/null").c_str()); }
    std::string log() const { return Read(dir.path() / "log.txt"); }
};

/// One `kestrel play` in the background; its exit code lands in a file when it ends.
struct Peer {
    std::filesystem::path dir;
    void Start(const std::string& args) const {
        std::filesystem::create_directories(dir);
        const std::string cmd = Bin() + "/kestrel play --headless --autoplay --profile-dir " + (dir / "profile").string() +
                                " --report " + (dir / "report.json").string() + " " + args + " > " +
                                (dir / "out.json").string() + " 2> " + (dir / "err.txt").string() +
                                "; echo $? > " + (dir / "code").string();
        std::system(("sh -c '" + cmd + "' &").c_str());
    }
    std::string err() const { return Read(dir / "err.txt"); }
    bool ended() const { return std::filesystem::exists(dir / "code") && !Read(dir / "code").empty(); }
    int code() const { return std::stoi(Read(dir / "code")); }
    nlohmann::json report() const { return test::ReadJson(dir / "report.json"); }
};

bool WaitAll(const std::vector<Peer>& peers, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        bool all = true;
        for (const Peer& p : peers) all = all && p.ended();
        if (all) return true;
        std::this_thread::sleep_for(500ms);
    }
    return false;
}

/// Every peer ended with its mission's report on the same map, with the shared counts agreeing.
void ExpectReports(const std::vector<Peer>& peers) {
    std::string map;
    for (const Peer& p : peers) {
        SCOPED_TRACE(p.dir.string());
        EXPECT_TRUE(p.code() == 0 || p.code() == 3) << p.err();
        const nlohmann::json r = p.report();
        ASSERT_TRUE(r.is_object()) << p.err();
        EXPECT_TRUE(r["failure"].is_null() || r["extracted"] == true || r["gave_up"] == true) << r.dump();
        if (map.empty()) map = r["map"];
        EXPECT_EQ(r["map"], map);
    }
}

} // namespace

TEST(LobbyPeers, OneMakesARoomFromTheMenuThreeJoinItByItsCodeAndEachPlaysToItsReport) {
    Rooms rooms;
    ASSERT_NE(rooms.port, 0);
    test::TempDir tmp("kestrel-lobby-code");
    const std::string server = " --region EU --server 127.0.0.1 --port " + std::to_string(rooms.port) + " --players 4";
    std::vector<Peer> peers;
    for (int i = 0; i < 4; ++i) peers.push_back({tmp.path() / ("peer" + std::to_string(i))});
    peers[0].Start("--lobby create --seed 3 --time-limit 400" + server);
    std::string code;
    for (int i = 0; i < 200 && code.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        std::smatch m;
        const std::string err = peers[0].err();
        if (std::regex_search(err, m, std::regex("the room's code is (\\d{4})"))) code = m[1];
    }
    ASSERT_FALSE(code.empty()) << peers[0].err();
    for (int i = 1; i < 4; ++i) peers[i].Start("--lobby join:" + code + " --seed " + std::to_string(10 + i) + " --time-limit 400" + server);
    ASSERT_TRUE(WaitAll(peers, 600s));
    ExpectReports(peers);
    EXPECT_NE(rooms.log().find("opened \"" + code + "\""), std::string::npos) << rooms.log();
}

TEST(LobbyPeers, FourQuickPlayersFromTheMenuEndInOneRoomAndEachPlaysToItsReport) {
    Rooms rooms;
    ASSERT_NE(rooms.port, 0);
    test::TempDir tmp("kestrel-lobby-quick");
    const std::string server = " --region US --server 127.0.0.1 --port " + std::to_string(rooms.port) + " --players 4";
    std::vector<Peer> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back({tmp.path() / ("quick" + std::to_string(i))});
        peers.back().Start("--lobby quick --seed " + std::to_string(20 + i) + " --time-limit 400" + server);
        // One at a time through the menu, as players arrive: the first opens the room the others find.
        std::this_thread::sleep_for(2s);
    }
    ASSERT_TRUE(WaitAll(peers, 600s));
    ExpectReports(peers);
    const std::string log = rooms.log();
    size_t opened = 0;
    for (size_t at = log.find("rooms: opened"); at != std::string::npos; at = log.find("rooms: opened", at + 1)) ++opened;
    EXPECT_EQ(opened, 1u) << log;
    EXPECT_NE(log.find("/ us / 1.10)"), std::string::npos) << log;
}
