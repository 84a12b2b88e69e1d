/*
 * Finds material names in the data's JSON files that match no greybox material. It gathers the
 * files of three folders, then walks each parsed document recursively, carrying a JSON pointer and
 * whether a greybox block encloses the current value, so that each error can name its file and
 * field.
 */
#include "platform/render/MaterialCheck.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/Resources.h"
#include "platform/render/GreyboxMaterials.h"

namespace kestrel {
namespace {

using nlohmann::json;

std::string KnownNames() {
    std::string names;
    for (const NamedMaterial& m : GreyboxMaterials()) names += (names.empty() ? "" : ", ") + std::string(m.name);
    return names;
}

class Walker {
public:
    Walker(std::string file, std::vector<DataError>& errors) : file_(std::move(file)), errors_(errors) {}

    // `inGreybox` stays true for everything below a "greybox" key, however deep. In {"greybox":
    // {"rooms": [{"floor": "glow"}]}} the name is checked at /greybox/rooms/0/floor, while a
    // "floor" outside such a block is ignored.
    void Walk(const json& j, const std::string& ptr, bool inGreybox) {
        if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) Walk(j[i], JsonPointerAppend(ptr, i), inGreybox);
            return;
        }
        if (!j.is_object()) return;
        const bool mesh = j.contains("type") && j["type"] == "MeshRenderer";
        for (const auto& [key, value] : j.items()) {
            std::string at = JsonPointerAppend(ptr, key);
            // A greybox surface is true, false or a material name; only the name is checked.
            const bool names = key == "material" ? (mesh || inGreybox)
                                                 : inGreybox && (key == "floor" || key == "ceiling" || key == "frame");
            // A value that is not a string is walked instead, so an object stored under "frame"
            // still has its own names checked.
            if (names && value.is_string()) Expect(value.get<std::string>(), at);
            else Walk(value, at, inGreybox || key == "greybox");
        }
    }

private:
    void Expect(const std::string& name, const std::string& ptr) {
        if (FindGreyboxMaterial(name)) return;
        errors_.push_back({file_, ptr, "unknown material \"" + name + "\" (known: " + KnownNames() + ")"});
    }

    std::string file_;
    std::vector<DataError>& errors_;
};

} // namespace

std::vector<DataError> CheckMaterialNames(const std::filesystem::path& dataRoot) {
    std::vector<DataError> errors;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const char* folder : {"scenes", "resources", "prefabs"}) {
        // The error_code overloads keep a missing folder from throwing; it is simply skipped.
        if (!std::filesystem::is_directory(dataRoot / folder, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(dataRoot / folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory iteration has no fixed order, so sorting keeps the error list the same from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        // Unreadable files are reported by the general check; this one only looks at what parses.
        if (auto j = ReadJsonFile(file, error)) Walker(file.string(), errors).Walk(*j, "", false);
    }
    return errors;
}

} // namespace kestrel
