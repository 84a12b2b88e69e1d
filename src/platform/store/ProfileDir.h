#pragma once
// Where the player's profile lives. Shared by the game and the `kestrel profile` command so both
// always agree on the file.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrel {

/// Reads an environment variable; null when unset. Tests pass their own to stay off the real HOME.
using EnvLookup = std::function<const char*(const char*)>;

struct ProfileDirResult {
    std::filesystem::path dir; ///< empty when no location could be found
    std::string error;         ///< why, when dir is empty
};

/// The profile directory, first match wins: the --profile-dir flag, KESTREL_PROFILE_DIR,
/// $XDG_DATA_HOME/kestrel (only an absolute XDG_DATA_HOME counts, as the XDG rules say),
/// then $HOME/.local/share/kestrel. Empty values are ignored. Nothing is created here.
ProfileDirResult ResolveProfileDir(const std::optional<std::string>& flagValue, const EnvLookup& env = {});

/// The database file inside a profile directory.
std::filesystem::path ProfileFilePath(const std::filesystem::path& dir);

} // namespace kestrel
