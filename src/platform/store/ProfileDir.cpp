/*
 * Picks the profile directory from the flag and then the environment, building a path without
 * touching the disk.
 */
#include "platform/store/ProfileDir.h"

#include <cstdlib>

namespace kestrel {

namespace {
std::optional<std::string> NonEmpty(const EnvLookup& env, const char* name) {
    // A supplied lookup replaces the process environment entirely: a name it does not know is not
    // tried with getenv.
    const char* value = env ? env(name) : std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}
} // namespace

ProfileDirResult ResolveProfileDir(const std::optional<std::string>& flagValue, const EnvLookup& env) {
    if (flagValue && !flagValue->empty()) return {std::filesystem::path(*flagValue), {}};
    if (auto dir = NonEmpty(env, "KESTREL_PROFILE_DIR")) return {std::filesystem::path(*dir), {}};
    // A relative value such as "data" is passed over and HOME is tried next, whereas the two
    // choices above may be relative.
    if (auto xdg = NonEmpty(env, "XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return {std::filesystem::path(*xdg) / "kestrel", {}};
    if (auto home = NonEmpty(env, "HOME")) return {std::filesystem::path(*home) / ".local/share/kestrel", {}};
    return {{}, "no profile directory: set HOME, XDG_DATA_HOME or KESTREL_PROFILE_DIR, or pass --profile-dir"};
}

std::filesystem::path ProfileFilePath(const std::filesystem::path& dir) { return dir / "profile.db"; }

} // namespace kestrel
