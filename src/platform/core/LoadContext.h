#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/LayerMask.h"

namespace kestrel {

class GameObject;
class Object;

/// One problem found in a data file: the file, the JSON pointer inside it, and what is wrong.
struct DataError {
    std::string file;
    std::string pointer;
    std::string message;
    std::string ToString() const;
};

/// State shared while one data file is read: where errors go, how "#id" references resolve, and the
/// project's layer names. References are resolved after every object of the file exists.
class LoadContext {
public:
    std::string file;
    const LayerNames* layers = nullptr;
    /// True when a resource path ("Gadgets/Flashbang") names an existing prefab.
    std::function<bool(const std::string& path)> resourceExists;
    /// The parsed file <folder>/<name>.json of the data folder, for a list written "table:<name>"
    /// (folder "tables") or a settings block written "config:<name>" (folder "config"); null with
    /// `error` set when there is no such file or it cannot be read. Unset: data cannot name files.
    std::function<const nlohmann::json*(const char* folder, const std::string& name, std::string& error)> dataFile;
    /// Objects of this file by their "id".
    std::map<std::string, GameObject*> ids;
    std::vector<DataError> errors;

    void Error(const std::string& pointer, std::string message) {
        errors.push_back({file, pointer.empty() ? "/" : pointer, std::move(message)});
    }
    bool ok() const { return errors.empty(); }
    /// Runs after all objects exist; returns false after reporting an error.
    void Defer(std::function<void(LoadContext&)> fixup) { fixups_.push_back(std::move(fixup)); }
    void RunFixups() {
        for (auto& f : fixups_) f(*this);
        fixups_.clear();
    }

private:
    std::vector<std::function<void(LoadContext&)>> fixups_;
};

/// Originals to their copies while an object tree is cloned, so references inside the copy point
/// into the copy and references outside it stay as they were. A sorted array rather than a tree: a
/// clone adds every pair before it looks any up, and a kept map reused with Clear() allocates nothing.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) {
        pairs_.emplace_back(original, copy);
        sorted_ = false;
    }
    Object* Map(Object* original) const {
        if (!sorted_) {
            std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
            sorted_ = true;
        }
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), original,
                                   [](const Pair& p, const Object* o) { return p.first < o; });
        return it == pairs_.end() || it->first != original ? original : it->second;
    }
    void Clear() {
        pairs_.clear();
        sorted_ = true;
    }
    void Reserve(size_t n) { pairs_.reserve(n); }

private:
    using Pair = std::pair<const Object*, Object*>;
    mutable std::vector<Pair> pairs_;
    mutable bool sorted_ = true;
};

std::string JsonPointerAppend(const std::string& base, const std::string& key);
inline std::string JsonPointerAppend(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

} // namespace kestrel
