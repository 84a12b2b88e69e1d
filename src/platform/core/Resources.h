#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kestrel {

/// Finds data files under the data root and keeps parsed JSON of prefabs so repeated spawns of the
/// same resource parse it once.
class Resources {
public:
    explicit Resources(std::filesystem::path root = {});
    ~Resources(); // out of line: the cached JSON is a complete type only in Resources.cpp
    const std::filesystem::path& root() const { return root_; }

    /// File of a prefab resource: resources/<path>.json, else prefabs/<path>.json. Empty when absent
    /// or when the path tries to leave the data folder. A found file is remembered by name, so a
    /// resource spawned every few frames costs neither a path build nor a file-system call.
    const std::filesystem::path& PrefabFile(std::string_view path) const;
    bool Exists(std::string_view path) const { return !PrefabFile(path).empty(); }
    /// Parsed JSON of a data file, cached; null with `error` set when it cannot be read or parsed.
    const nlohmann::json* LoadJson(const std::filesystem::path& file, std::string& error);
    void ClearCache();

private:
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<nlohmann::json>> cache_;
    /// Resource name to its file; only names that were found (a missing one is looked for again).
    mutable std::map<std::string, std::filesystem::path, std::less<>> files_;
    std::filesystem::path none_;
};

/// Reads and parses one JSON file; null with `error` ("file: malformed JSON at line 3, column 5: ...").
std::unique_ptr<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string& error);

/// True when a relative resource path stays inside its folder (no "..", no absolute path).
bool IsSafeRelativePath(std::string_view path);

} // namespace kestrel
