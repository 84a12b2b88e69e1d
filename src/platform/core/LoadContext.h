#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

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
/// into the copy and references outside it stay as they were.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }
    Object* Map(Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }

private:
    std::map<const Object*, Object*> map_;
};

std::string JsonPointerAppend(const std::string& base, const std::string& key);
inline std::string JsonPointerAppend(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

} // namespace kestrel
