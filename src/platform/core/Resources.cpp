/*
 * Resolves prefab names to files under the root and parses JSON files, with a separate cache for
 * each step. PrefabFile checks a name before it touches the disk, and LoadJson keeps documents by
 * normalised path, leaving the reading to ReadJsonFile. Cached results are handed out by reference
 * or pointer, so they are valid only until ClearCache.
 */
#include "platform/core/Resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kestrel {

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= lets a trailing slash produce one last, empty part, which is refused: for "a/" the
    // second pass starts at 2, the length of the string.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

Resources::~Resources() = default;

void Resources::ClearCache() {
    cache_.clear();
    files_.clear();
}

const std::filesystem::path& Resources::PrefabFile(std::string_view path) const {
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    if (root_.empty() || !IsSafeRelativePath(path)) return none_;
    for (const char* folder : {"resources", "prefabs"}) {
        auto p = root_ / folder / (std::string(path) + ".json");
        std::error_code ec;
        // With the error code, a file-system failure counts as not found instead of throwing, and
        // the next folder is tried.
        if (std::filesystem::is_regular_file(p, ec)) return files_.emplace(std::string(path), std::move(p)).first->second;
    }
    return none_;
}

std::unique_ptr<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return std::make_unique<nlohmann::json>(nlohmann::json::parse(ss.str()));
    } catch (const nlohmann::json::parse_error& e) {
        error = file.string() + ": malformed JSON: " + e.what();
        return nullptr;
    }
}

const nlohmann::json* Resources::LoadJson(const std::filesystem::path& file, std::string& error) {
    // Most callers pass a path that is already normal: found without building the normal form.
    if (auto it = cache_.find(file.native()); it != cache_.end()) return it->second.get();
    auto key = file.lexically_normal().string();
    // A path such as "a/../b.json" misses the first lookup but matches "b.json" here, so both
    // spellings share one document.
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second.get();
    auto j = ReadJsonFile(file, error);
    // A failure is not cached, so a later call reads the file again.
    if (!j) return nullptr;
    return cache_.emplace(key, std::move(j)).first->second.get();
}

} // namespace kestrel
