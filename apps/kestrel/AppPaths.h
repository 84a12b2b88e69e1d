#pragma once
#include <filesystem>
#include <string>

namespace kestrel {

/// The data folder: --data, else KESTREL_DATA_DIR, else data/ beside the repository the binary was
/// built in (build/bin/../../data), else ./data. Empty when none of them exists.
std::filesystem::path FindDataDir(const std::string& flag, const char* argv0);

} // namespace kestrel
