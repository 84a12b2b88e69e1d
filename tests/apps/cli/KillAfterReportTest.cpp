// A game killed the moment its event log says the mission's pay was committed keeps that pay: the
// report's money line comes only after the commit, so nothing a player saw is lost with the process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CliRun.h"

using namespace kestrel;

namespace {

struct Killed {
    int money = -1;           ///< the pay written to "Money", -1 when none was seen
    bool shownFirst = false;  ///< the money line appeared before its commit
    bool killed = false;
};

// Plays Food Court with its event log on a pipe and kills the game with SIGKILL as soon as the commit
// that holds the pay is announced.
Killed PlayAndKillAtTheCommit(const std::filesystem::path& dir, int seed) {
    const std::filesystem::path fifo = dir / "events";
    Killed k;
    if (mkfifo(fifo.c_str(), 0600) != 0) return k;
    const char* bin = std::getenv("KESTREL_BIN_DIR");
    const std::string cmd = "exec " + std::string(bin ? bin : "build/bin") +
                            "/kestrel play --headless --map 0 --autoplay --seconds 600 --seed " + std::to_string(seed) +
                            " --profile-dir " + (dir / "profile").string() + " --events " + fifo.string() +
                            " >/dev/null 2>&1";
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    FILE* events = std::fopen(fifo.c_str(), "r");
    char line[4096];
    bool paid = false;
    int payCommit = 0;
    while (events && std::fgets(line, sizeof line, events)) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        const std::string kind = e.value("kind", "");
        if (kind == "profile_write" && e.value("key", "") == "Money") {
            k.money = e["value"].get<int>();
            payCommit = e.value("commit", 0);
            paid = true;
        } else if (kind == "ui_shown" && e.value("object", "") == "Money Earned" && paid) {
            k.shownFirst = true;
        } else if (kind == "profile_commit" && paid && e.value("commit", 0) >= payCommit) {
            k.killed = kill(child, SIGKILL) == 0;
            break;
        }
    }
    if (events) std::fclose(events);
    if (!k.killed) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return k;
}

} // namespace

TEST(KillAfterReport, AGameKilledRightAfterItsPayIsCommittedKeepsThePay) {
    for (int seed : {1, 2}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test::TempDir tmp("kestrel-kill-report");
        const Killed k = PlayAndKillAtTheCommit(tmp.path(), seed);
        ASSERT_TRUE(k.killed) << "the run never committed a pay";
        ASSERT_GT(k.money, 0);
        EXPECT_FALSE(k.shownFirst) << "the money line came before its commit";
        EXPECT_EQ(test::ProfileValue(tmp.path() / "profile", "Money"), std::to_string(k.money));
    }
}
