// Kills a process while it writes its profile, again and again, and checks after each kill that the
// file opens cleanly and holds every save the process was told had succeeded.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/store/ProfileStore.h"
#include "support/TempDir.h"
#include "RawProfile.h"

#ifndef KESTREL_KILL_ROUNDS
#define KESTREL_KILL_ROUNDS 20
#endif

namespace kestrel {
namespace {

ProfileOpenResult OpenAt(const std::filesystem::path& dir) {
    return ProfileStore::Open({.directory = dir, .lockWait = std::chrono::milliseconds(2000)});
}

// Every round writes the counter, the same number as text and as a float, and a pad of varying size,
// in one frame; a torn frame would show as the three disagreeing.
[[noreturn]] void WriteForever(const std::filesystem::path& dir, int ackFd) {
    ProfileOpenResult opened = OpenAt(dir);
    if (opened.status != ProfileOpenStatus::Ready) _exit(3);
    ProfileStore& store = *opened.store;
    uint64_t committed = 0;
    store.SetCommitObserver([&committed](uint64_t ticket) { committed = ticket; });
    for (int32_t i = store.GetInt("Counter") + 1;; ++i) {
        store.SetInt("Counter", i);
        store.SetText("Round", std::to_string(i));
        store.SetFloat("Half", static_cast<float>(i) * 0.5f);
        store.SetText("Pad" + std::to_string(i % 20), std::string(static_cast<size_t>(i % 700), 'p'));
        if (i % 9 == 0) store.DeleteKey("Pad" + std::to_string((i + 7) % 20));
        const uint64_t ticket = store.CommitTicket();
        bool saved = i % 5 == 0 ? store.Save() : store.EndFrame();
        if (!saved) _exit(4);
        // The game shows a value once the commit observer has heard of its commit, as the event log
        // does; only then is the write acknowledged.
        while (committed < ticket) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (!store.EndFrame()) _exit(4);
        }
        if (write(ackFd, &i, sizeof i) != sizeof i) _exit(5);
    }
}

TEST(ProfileKillTest, KilledWriterNeverCorruptsOrLosesAnAcknowledgedSave) {
    test::TempDir dir;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    int32_t lastAck = 0;
    for (int round = 0; round < KESTREL_KILL_ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteForever(dir.path(), fds[1]);
        }
        close(fds[1]);

        // Let it acknowledge a random number of saves, then kill it a random moment later, which
        // lands anywhere in a commit, a checkpoint or the gap between.
        const int acksBeforeKill = std::uniform_int_distribution<int>(1, 300)(random);
        for (int n = 0; n < acksBeforeKill; ++n) {
            int32_t ack = 0;
            ssize_t got = read(fds[0], &ack, sizeof ack);
            if (got != sizeof ack) break; // the child died on its own; its status says why
            lastAck = ack;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with code " << WEXITSTATUS(status);
        // Acknowledgements written before the kill still count.
        for (int32_t ack = 0; read(fds[0], &ack, sizeof ack) == sizeof ack;) lastAck = ack;
        close(fds[0]);

        {
            test::RawProfile raw(dir.path() / "profile.db");
            ASSERT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
        }
        ProfileOpenResult opened = OpenAt(dir.path());
        ASSERT_EQ(opened.status, ProfileOpenStatus::Ready) << opened.message;
        const ProfileStore& store = *opened.store;
        int32_t counter = store.GetInt("Counter");
        ASSERT_GE(counter, lastAck) << "an acknowledged save was lost";
        ASSERT_EQ(store.GetText("Round"), std::to_string(counter)) << "a frame was stored in part";
        ASSERT_EQ(store.GetFloat("Half"), static_cast<float>(counter) * 0.5f) << "a frame was stored in part";
    }
    EXPECT_GT(lastAck, 0);
}

} // namespace
} // namespace kestrel
