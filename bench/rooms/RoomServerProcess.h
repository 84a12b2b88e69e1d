#pragma once
// kestrel-rooms as its own process on a free loopback port, as it runs in service: its CPU time and
// memory are read from /proc, and its allocations never reach a measuring process's heap counter.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kestrel::bench {

class RoomServerProcess {
public:
    /// Starts `binary --port 0` with `extra` arguments and reads the port from its first stdout line;
    /// port() is 0 when it did not come up.
    RoomServerProcess(const std::string& binary, const std::vector<std::string>& extra) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> args{binary, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            std::fprintf(stderr, "cannot start %s: %s\n", binary.c_str(), std::strerror(rc));
            pid_ = -1;
            ::close(fds[0]);
            return;
        }
        // Kept open while the server runs: a later line on its stdout must not find the pipe closed.
        out_ = ::fdopen(fds[0], "r");
        char line[256] = {};
        unsigned port = 0;
        if (out_ && std::fgets(line, sizeof line, out_)) {
            if (const char* colon = std::strrchr(line, ':')) port = static_cast<unsigned>(std::atoi(colon + 1));
        }
        port_ = static_cast<uint16_t>(port);
        if (port_ == 0) std::fprintf(stderr, "%s did not say its port (\"%s\")\n", binary.c_str(), line);
    }
    ~RoomServerProcess() { Stop(); }
    RoomServerProcess(const RoomServerProcess&) = delete;
    RoomServerProcess& operator=(const RoomServerProcess&) = delete;

    uint16_t port() const { return port_; }

    /// User and system CPU seconds the server has used so far.
    double CpuSeconds() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), {});
        // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the 15th.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) return 0.0;
        unsigned long long utime = 0, stime = 0;
        std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime);
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    /// Resident memory in kB.
    long ResidentKb() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        return 0;
    }

    /// Asks the server to stop and waits for it; one still draining rooms after 3 s is killed. Its
    /// wait status.
    int Stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(10000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        if (out_) std::fclose(out_);
        out_ = nullptr;
        return status;
    }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::FILE* out_ = nullptr;
};

} // namespace kestrel::bench
