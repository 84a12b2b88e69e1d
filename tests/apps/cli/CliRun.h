#pragma once
// Runs the kestrel binary as a user would, with a profile of its own, and keeps its exit code and output.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace kestrel::test {

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

/// With `splitStreams`, `out` holds standard output alone and `err` standard error; otherwise `out`
/// holds both, as a terminal shows them.
inline CliRun Kestrel(const std::string& args, bool splitStreams = false) {
    const char* bin = std::getenv("KESTREL_BIN_DIR");
    TempDir tmp("kestrel-cli");
    auto outFile = tmp.path() / "out.txt";
    auto errFile = tmp.path() / "err.txt";
    // A profile of its own: the user's default one may be held by a game or by another test run.
    std::string cmd = "KESTREL_PROFILE_DIR=" + (tmp.path() / "profile").string() + " " +
                      std::string(bin ? bin : "build/bin") + "/kestrel " + args + " >" + outFile.string() +
                      (splitStreams ? " 2>" + errFile.string() : std::string(" 2>&1"));
    int status = std::system(cmd.c_str());
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(outFile), splitStreams ? read(errFile) : std::string()};
}

/// The value the profile in `dir` holds for `key`, as `kestrel profile get` prints it without the line
/// end; "" when the key is absent or the profile cannot be read.
inline std::string ProfileValue(const std::filesystem::path& dir, const std::string& key) {
    CliRun run = Kestrel("profile --profile-dir " + dir.string() + " get " + key, true);
    std::string out = run.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return run.code == 0 ? out : std::string();
}

/// A JSON file's object; null when it is missing or malformed.
inline nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nullptr;
    auto j = nlohmann::json::parse(in, nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
}

} // namespace kestrel::test
