/*
 * Tests candidate folders in turn and returns the first that exists. A flag or a non-empty
 * environment variable settles the search: if it names no directory, the result is empty and the
 * later places are not tried.
 */
#include "AppPaths.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace kestrel {

namespace {
bool IsDir(const std::filesystem::path& p) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception.
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

std::filesystem::path ExecutableDir(const char* argv0) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        // readlink adds no terminator, which is why one byte of the buffer was held back.
        buf[n] = '\0';
        return std::filesystem::path(buf).parent_path();
    }
    std::error_code ec;
    return argv0 ? std::filesystem::absolute(argv0, ec).parent_path() : std::filesystem::path();
}
} // namespace

std::filesystem::path FindDataDir(const std::string& flag, const char* argv0) {
    if (!flag.empty()) return IsDir(flag) ? std::filesystem::path(flag) : std::filesystem::path();
    if (const char* env = std::getenv("KESTREL_DATA_DIR"); env && *env) return IsDir(env) ? env : "";
    auto exe = ExecutableDir(argv0);
    for (const auto& candidate : {exe / ".." / ".." / "data", exe / ".." / ".." / ".." / "data", exe / "data"})
        if (IsDir(candidate)) return std::filesystem::weakly_canonical(candidate);
    if (IsDir("data")) return std::filesystem::absolute("data");
    return {};
}

} // namespace kestrel
